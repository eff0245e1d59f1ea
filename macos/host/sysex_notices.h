#pragma once

#include <QString>

namespace qm {

// A notice about the system extension, shown in English and Simplified Chinese.
struct SysexNotice {
    QString title;
    QString message;

    bool operator==(const SysexNotice&) const = default;
};

SysexNotice approvalNotice(const QString& appName, const QString& extensionName);
SysexNotice restartNotice(const QString& appName);
SysexNotice moveNotice(const QString& appName, const QString& bundleFileName);

// Where System Settings lets the user allow the extension; the pane moved in version 15.
QString approvalSettingsAddress(int systemMajorVersion);

}  // namespace qm
