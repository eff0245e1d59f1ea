#pragma once

#include "app/commerce/payment_state.h"

class QLabel;
class QWidget;

namespace qm {

class AppLocalizations;
class Button;
class PaymentSheetState;

// The title of each step.
QString stepTitle(const AppLocalizations& texts, PaymentState state);

// The sheet's header, under the drag bar the sheet draws: the step's title and the amount to
// pay, which stays the amount whatever promo is applied.
class PaymentSheetHeader {
public:
    explicit PaymentSheetHeader(const PaymentSheetState& state);

    QWidget* widget() const { return m_widget; }
    void refresh();

private:
    const PaymentSheetState& m_state;
    QWidget* m_widget;
    QLabel* m_title;
    QLabel* m_amountLabel;
    QLabel* m_amount;
};

// The sheet's footer under a rule: the left button cancels or closes (a spinner while an order
// is cancelled), the right one (twice as wide) goes on with the step; which label each shows and
// when it is enabled follows the step.
class PaymentSheetFooter {
public:
    explicit PaymentSheetFooter(PaymentSheetState& state);

    QWidget* widget() const { return m_widget; }
    void refresh();

private:
    void onRight();

    PaymentSheetState& m_state;
    QWidget* m_widget;
    Button* m_left;
    Button* m_right;
};

}  // namespace qm
