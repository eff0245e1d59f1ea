#pragma once

#include <QWidget>

namespace qm {

// The account page's round avatar: the initial of the name (a user icon for a guest) in a
// circle ringed in the membership's colour, with a star for an active membership.
class AccountAvatar : public QWidget {
    Q_OBJECT
public:
    AccountAvatar(const QString& initial, bool guest, bool active, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initial;
    bool m_guest;
    bool m_active;
};

}  // namespace qm
