/*
 * Maps QVariant trees to JSON and back by recursion on lists and maps. Going out, the integer
 * widths collapse into a signed and an unsigned 64-bit kind; coming back, objects go through
 * mapFromJson, which calls fromJson for the members. The trip is not symmetric: bytes leave as
 * base64 text and return as a plain QString, so the receiver has to know which texts to decode.
 */
#include "platform/foundation/variant_json.h"

#include <limits>

namespace qm::foundation {

nlohmann::ordered_json toJson(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QString: return value.toString().toStdString();
    case QMetaType::QByteArray: return value.toByteArray().toBase64().toStdString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        auto list = nlohmann::ordered_json::array();
        for (const QVariant& item : value.toList()) list.push_back(toJson(item));
        return list;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        auto object = nlohmann::ordered_json::object();
        const QVariantMap map = value.toMap();
        // QVariantMap is sorted by key, so the object's members come out in key order, for a hash
        // too.
        for (auto it = map.begin(); it != map.end(); ++it) object[it.key().toStdString()] = toJson(it.value());
        return object;
    }
    // An invalid QVariant lands here as well, which is how null is written.
    default: return nullptr;
    }
}

QVariant fromJson(const nlohmann::ordered_json& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::boolean: return value.get<bool>();
    case nlohmann::json::value_t::number_integer: return QVariant::fromValue(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = value.get<quint64>();
        // The parser hands non-negative integers over as unsigned, so 5 comes back as qint64 5;
        // 9223372036854775808, one past the signed maximum, stays quint64.
        if (number <= quint64(std::numeric_limits<qint64>::max())) return QVariant::fromValue(qint64(number));
        return QVariant::fromValue(number);
    }
    case nlohmann::json::value_t::number_float: return value.get<double>();
    case nlohmann::json::value_t::string: return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::array: {
        QVariantList list;
        for (const auto& item : value) list.append(fromJson(item));
        return list;
    }
    case nlohmann::json::value_t::object: return mapFromJson(value);
    default: return {};
    }
}

QVariantMap mapFromJson(const nlohmann::ordered_json& value) {
    QVariantMap map;
    if (!value.is_object()) return map;
    for (const auto& [key, item] : value.items()) map.insert(QString::fromStdString(key), fromJson(item));
    return map;
}

}  // namespace qm::foundation
