/*
 * Reads JSON from the provider into plain records without failing on malformed input. Device
 * entries keep their place even when unreadable, while legal documents that are incomplete are
 * dropped.
 */
#include "app/account/account_records.h"

namespace qm {
namespace {

QString textOr(const Json& object, std::string_view key) { return readText(object, key).value_or(QString()); }

}  // namespace

DeviceEntry readDeviceEntry(const Json& device) {
    if (!device.is_object()) return {};
    // The values are matched to DeviceEntry by position, so their order must follow the order of
    // its fields.
    return {textOr(device, "name"),      textOr(device, "system"),    readId(device, "serial").value_or(QString()),
            textOr(device, "created_at"), textOr(device, "updated_at"), readBool(device, "is_current", false).value_or(false)};
}

QList<DeviceEntry> readDeviceEntries(const Json& devices) {
    QList<DeviceEntry> entries;
    if (!devices.is_array()) return entries;
    for (const Json& device : devices) entries.append(readDeviceEntry(device));
    return entries;
}

QList<LegalDocument> completeLegalDocuments(const Json& value) {
    QList<LegalDocument> documents;
    if (!value.is_array()) return documents;
    for (const Json& entry : value) {
        if (!entry.is_object()) continue;
        LegalDocument document{textOr(entry, "user_agreement"), textOr(entry, "privacy_policy")};
        // One empty text is enough to drop the document, so the result can be shorter than the
        // input and its indexes need not match.
        if (!document.userAgreement.isEmpty() && !document.privacyPolicy.isEmpty()) documents.append(std::move(document));
    }
    return documents;
}

}  // namespace qm
