/*
 * Parses stored bytes and checks the JSON type before each typed read, so a wrong shape becomes
 * none or an empty value instead of an exception.
 */
#include "app/service/stored_values.h"

#include "common/json.h"

namespace qm {

std::optional<QStringList> readStoredTextList(QByteArrayView json) {
    const auto doc = parseJson(json);
    if (!doc || !doc->is_array()) return std::nullopt;
    QStringList list;
    for (const auto& item : *doc) {
        // One wrong item rejects the whole list, so a caller never gets a shortened one.
        if (!item.is_string()) return std::nullopt;
        list << QString::fromStdString(item.get<std::string>());
    }
    return list;
}

std::optional<Json> readStoredJson(QByteArrayView json, StoredShape shape) {
    auto doc = parseJson(json);
    if (!doc || (shape == StoredShape::List ? !doc->is_array() : !doc->is_object())) return std::nullopt;
    return *std::move(doc);
}

QMap<QString, QString> readTicketLastSeen(const Json& seen) {
    QMap<QString, QString> times;
    if (!seen.is_object()) return times;
    for (const auto& [id, time] : seen.items()) {
        // The number 17 becomes "17" and null becomes "null", so the ticket keeps its entry.
        times.insert(QString::fromStdString(id), time.is_string() ? QString::fromStdString(time.get<std::string>()) : QString::fromStdString(time.dump()));
    }
    return times;
}

Json readSecretFile(QByteArrayView json) {
    auto doc = parseJson(json);
    return doc && doc->is_object() ? *std::move(doc) : Json::object();
}

}  // namespace qm
