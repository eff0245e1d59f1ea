#pragma once

#include "app/commerce/payment_sheet_state.h"

#include <QWidget>

namespace qm {

// The view of one step of the payment sheet. It is made when its step begins and follows the
// state through refresh() while the step lasts.
class PaymentStepView : public QWidget {
public:
    using QWidget::QWidget;

    virtual void refresh() {}
    virtual void focusField(CardField) {}
};

}  // namespace qm
