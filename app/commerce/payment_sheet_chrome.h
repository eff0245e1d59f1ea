#pragma once

#include "app/commerce/payment_state.h"

#include <QWidget>

class QLabel;

namespace qm {

class Button;
class PaymentSheetState;

// The title of each step.
QString stepTitle(const class AppLocalizations& texts, PaymentState state);

// The sheet's header: a short drag bar, the step's title and the amount to pay, which stays
// the amount whatever promo is applied.
class PaymentSheetHeader : public QWidget {
    Q_OBJECT
public:
    explicit PaymentSheetHeader(const PaymentSheetState& state, QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PaymentSheetState& m_state;
    QLabel* m_title;
    QLabel* m_amountLabel;
    QLabel* m_amount;
};

// The sheet's footer: the left button cancels or closes (a spinner while an order is cancelled),
// the right one (twice as wide) goes on with the step; which label each shows and when it is
// enabled follows the step.
class PaymentSheetFooter : public QWidget {
    Q_OBJECT
public:
    explicit PaymentSheetFooter(PaymentSheetState& state, QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onRight();

    PaymentSheetState& m_state;
    Button* m_left;
    Button* m_right;
};

}  // namespace qm
