// What the preferences and the secret file hold when the app starts: any stored bytes read as
// a text list, a kept copy, the tickets' seen times or the secrets end in a value or none, and
// a text list the store writes reads back unchanged.
#include "app/service/stored_values.h"
#include "common/json.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto list = qm::readStoredTextList(bytes)) {
        auto written = nlohmann::json::array();
        for (const QString& item : *list) written.push_back(item.toStdString());
        if (qm::readStoredTextList(QByteArray::fromStdString(written.dump())) != list) std::abort();
    }
    (void)qm::readStoredJson(bytes, qm::StoredShape::List);
    if (const auto seen = qm::readStoredJson(bytes, qm::StoredShape::Object)) {
        if (!seen->is_object()) std::abort();
        (void)qm::readTicketLastSeen(*seen);
    }
    if (!qm::readSecretFile(bytes).is_object()) std::abort();
    return 0;
}
