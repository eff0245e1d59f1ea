#pragma once

#include "app/commerce/payment_step_view.h"

class QLabel;

namespace qm {

// `processing`: a spinner and "Please wait".
class ProcessingStepView : public PaymentStepView {
    Q_OBJECT
public:
    explicit ProcessingStepView(QWidget* parent = nullptr);
};

// `qrCode`: the checkout address as a QR code, the hint to scan it, the cashback when a promo
// pays one, and the waiting line; the status checks run meanwhile.
class QrStepView : public PaymentStepView {
    Q_OBJECT
public:
    explicit QrStepView(const PaymentSheetState& state, QWidget* parent = nullptr);
};

// `redirecting` and `polling`: a spinner, what is being waited for and the next check's countdown.
class WaitingStepView : public PaymentStepView {
    Q_OBJECT
public:
    explicit WaitingStepView(const PaymentSheetState& state, QWidget* parent = nullptr);

    void refresh() override;

private:
    const PaymentSheetState& m_state;
    QLabel* m_countdown;
};

// `success`: a green check mark and "Payment Successful"; the sheet closes a second later.
class SuccessStepView : public PaymentStepView {
    Q_OBJECT
public:
    explicit SuccessStepView(QWidget* parent = nullptr);
};

// `error`: a warning mark and the error text (or "Something went wrong").
class ErrorStepView : public PaymentStepView {
    Q_OBJECT
public:
    explicit ErrorStepView(const PaymentSheetState& state, QWidget* parent = nullptr);

    void refresh() override;

private:
    const PaymentSheetState& m_state;
    QLabel* m_message;
};

// The cashback a promo of `percent` pays on `amountCents`, in cents, halves away from zero.
qint64 cashbackCents(double amountCents, qint64 percent);

}  // namespace qm
