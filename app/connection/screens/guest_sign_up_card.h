#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;

namespace qm {

// Told to a guest: the account is temporary, with a button that opens the registration on
// top of the dashboard.
class GuestSignUpCard : public QWidget {
    Q_OBJECT
public:
    GuestSignUpCard(const QString& notice, const QString& action, QWidget* parent = nullptr);

    // As narrow as the button below the notice: a long button never widens the page.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_text;
    QWidget* m_button;
    QBoxLayout* m_body;  // the notice beside the button, or above it when both do not fit
};

}  // namespace qm
