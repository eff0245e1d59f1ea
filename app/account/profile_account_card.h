#pragma once

#include <QWidget>

#include <functional>

class QBoxLayout;

namespace qm {

// The profile's card of the signed-in account: the name with the account-information
// button, the username or address, the masked user id with its copy action, the membership
// chip (or a progress bar while it loads) and the registration date.
class ProfileAccountCard : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString name;
        QString manageLabel;
        QString accountLine;   // "Email: ..." or "Username: ..."
        QString idLine;        // "User ID: " and the masked id
        QString registeredLine;
        QString statusLabel;   // empty: no chip
        bool membershipLoading = false;
    };

    ProfileAccountCard(Content content, std::function<void()> onManage, std::function<void()> onCopyId,
                       QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_nameLine;
};

}  // namespace qm
