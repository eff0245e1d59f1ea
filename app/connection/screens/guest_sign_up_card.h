#pragma once

#include <QWidget>

namespace qm {

// Told to a guest: the account is temporary, with a button that opens the registration on
// top of the dashboard.
class GuestSignUpCard : public QWidget {
    Q_OBJECT
public:
    GuestSignUpCard(const QString& notice, const QString& action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm
