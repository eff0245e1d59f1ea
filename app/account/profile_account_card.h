#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qm {

// What the profile's account card shows.
struct ProfileAccountContent {
    QString name;
    QString manageLabel;
    QString accountLine;   // "Email: ..." or "Username: ..."
    QString idLine;        // "User ID: " and the masked id
    QString registeredLine;
    QString statusLabel;   // empty: no chip
    bool membershipLoading = false;
};

// The profile's card of the signed-in account: the name with the account-information
// button, the username or address, the masked user id with its copy action, the membership
// chip (or a progress bar while it loads) and the registration date.
QWidget* profileAccountCard(const ProfileAccountContent& content, std::function<void()> onManage,
                            std::function<void()> onCopyId);

}  // namespace qm
