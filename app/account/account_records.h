#pragma once

#include "common/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

// One device of the account as the device list shows it. Missing or mistyped texts read as
// empty, a missing "is_current" as false.
struct DeviceEntry {
    QString name;
    QString system;
    QString serial;
    QString createdAt;
    QString updatedAt;
    bool isCurrent = false;

    bool operator==(const DeviceEntry&) const = default;
};
DeviceEntry readDeviceEntry(const Json& device);
// Every entry of a list (anything but a list reads as none); entries that are not objects
// read as empty entries, so positions stay those of the provider's list.
QList<DeviceEntry> readDeviceEntries(const Json& devices);

// A legal document with both texts present.
struct LegalDocument {
    QString userAgreement;
    QString privacyPolicy;

    bool operator==(const LegalDocument&) const = default;
};
// The complete documents of a value, in order: entries that are objects whose
// "user_agreement" and "privacy_policy" are both non-empty texts. Anything but a list gives none.
QList<LegalDocument> completeLegalDocuments(const Json& value);

}  // namespace qm
