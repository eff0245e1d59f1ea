#pragma once

#include "app/commerce/card_entry.h"
#include "app/commerce/payment_order.h"
#include "app/commerce/payment_poll.h"
#include "app/commerce/payment_state.h"
#include "app/commerce/promo_entry.h"
#include "app/commerce/tracked_call.h"
#include "common/clock.h"
#include "common/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace qm {

class ApiProvider;
class ApiTransport;
class AppLocalizations;
class AppleIAP;
class CardTokenClient;
class StorePurchaseLedger;

// What the shop hands the sheet: the order map (the plan's card data with "quantity"), the
// amount to pay and the number of periods ordered.
struct PaymentSheetRequest {
    Json product = Json::object();
    qint64 amountCents = 0;
    int orderQuantity = 1;
};

struct PaymentSheetServices {
    QPointer<ApiProvider> provider;
    ApiTransport& transport;
    CardTokenClient& cardTokens;
    AppleIAP* store;  // null when the host's store channel is not set up
    StorePurchaseLedger& ledger;
    std::function<bool()> isStoreBuild;
    std::function<const AppLocalizations&()> texts;
};

// The payment sheet's controller: the order it creates on opening, the chosen method and
// promo code, the card entry, the payment calls and the status polling, success, cancel and
// retry. It owns no view; the sheet redraws on changed() and acts on its other signals.
// After dispose() (the sheet closed) late answers change nothing and nothing is closed again.
// Its parts each keep one thing: the order, the card entry, the promo code, the polling
// clock, and the order creation and money call others wait for.
class PaymentSheetState : public QObject {
    Q_OBJECT
public:
    static constexpr Millis kPollInterval = PaymentPoll::kInterval;
    static constexpr Millis kTickPeriod = PaymentPoll::kTickPeriod;
    static constexpr int kPollLimit = PaymentPoll::kLimit;
    static constexpr Millis kCloseDelay{1'000};

    PaymentSheetState(PaymentSheetRequest request, PaymentSheetServices services, QObject* parent = nullptr);
    ~PaymentSheetState() override;

    // The sheet is shown: create the order.
    void startCheckout();
    // The sheet closed: timers stop, the card and promo texts are wiped, late answers are dropped.
    void dispose();
    bool isShown() const { return m_shown; }

    // Operations the views call.
    void choosePaymentMethod(const QString& method);
    // "Continue": the card form, the store purchase or the payment request for the chosen method.
    void createPayment();
    void payByCard();
    void cancelPendingOrder();
    void retryPayment();
    void applyPromoCode();
    void removePromoCode();

    // The card and promo fields as the views edit them (texts already shaped by the formatters).
    void setCardNumber(const QString& text);
    void setExpiry(const QString& text);
    void setCvc(const QString& text);
    void setFocusedField(CardField field);
    void setPromoText(const QString& text);

    // What the views read.
    const PaymentSheetRequest& request() const { return m_request; }
    PaymentState state() const { return m_state; }
    const std::optional<QString>& selectedMethod() const { return m_selectedMethod; }
    bool hasSelectedMethod() const { return m_selectedMethod && !m_selectedMethod->isEmpty(); }
    const QStringList& paymentMethods() const { return m_order.paymentMethods; }
    const std::optional<QString>& orderId() const { return m_order.id; }
    const std::optional<qint64>& paymentId() const { return m_order.paymentId; }
    const std::optional<QString>& redirectUrl() const { return m_order.redirectUrl; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isCancelling() const { return m_order.cancelling; }
    bool isPaid() const { return m_order.paid; }
    int pollCount() const { return m_poll.count(); }
    int countdownSeconds() const { return m_poll.countdownSeconds(); }
    bool isPolling() const { return m_poll.isActive(); }
    const QString& cardNumber() const { return m_card.number(); }
    const QString& expiry() const { return m_card.expiry(); }
    const QString& cvc() const { return m_card.cvc(); }
    CardField focusedField() const { return m_card.focused(); }
    CardType cardBrand() const { return m_card.brand(); }
    bool cardNumberValid() const { return m_card.numberValid(); }
    bool expiryValid() const { return m_card.expiryValid(); }
    bool cvcValid() const { return m_card.cvcValid(); }
    bool canPayByCard() const { return m_card.complete(); }
    const QString& promoText() const { return m_promo.text(); }
    const std::optional<QString>& promoCode() const { return m_promo.code(); }
    const std::optional<qint64>& promoPercent() const { return m_promo.percent(); }
    const std::optional<QString>& promoError() const { return m_promo.error(); }
    bool isApplyingPromo() const { return m_promo.isApplying(); }
    bool isStoreBuild() const { return m_services.isStoreBuild(); }
    bool cashbackCredited() const { return m_promo.cashbackCredited(); }
    // The map the sheet closes with after a payment.
    Json resultMap() const;

Q_SIGNALS:
    void changed();
    // Close the sheet: with the result map after a payment, with none when the user gave up.
    void closeRequested(std::optional<Json> result);
    // The service refused the chosen method: close the sheet, then tell the page below.
    void methodUnavailable();
    // A failed cancellation, also for the message bar.
    void errorReported(const QString& text);
    // The focus moves on from a completed card field.
    void focusRequested(CardField field);

private:
    const AppLocalizations& texts() const;
    std::optional<QString> authToken() const;
    void setState(PaymentState state);
    void showPaymentError(const QString& text);
    void showMethodUnavailable();
    void completePayment();
    void stopPolling();
    void resetForNewOrder();
    void closeSheet(std::optional<Json> result);
    void edited(const CardEdit& edit);
    void dueStatusCheck();

    QCoro::Task<> createOrder();
    QCoro::Task<> sendPaymentRequest(std::optional<QString> cardToken);
    QCoro::Task<> payByCardFlow();
    void failPayment(const QString& error);
    QCoro::Task<std::optional<QString>> createStripeToken();
    void handleCheckoutUrl();
    void startPolling();
    QCoro::Task<> checkPaymentStatus(QString authToken, qint64 paymentId, QString orderId);
    QCoro::Task<> purchaseWithStore();
    QCoro::Task<> sendStoreTransaction();
    QCoro::Task<> cancelFlow();
    QCoro::Task<> retryFlow();
    QCoro::Task<bool> tryCancelOrder(std::optional<QString> orderId);
    QCoro::Task<> applyPromoFlow();

    PaymentSheetRequest m_request;
    PaymentSheetServices m_services;
    bool m_shown = true;

    PaymentState m_state = PaymentState::selectMethod;
    std::optional<QString> m_selectedMethod;
    std::optional<QString> m_errorMessage;
    PaymentOrder m_order;
    TrackedCall m_orderCreation;
    // Only one call that can move money runs at a time (payment request, card payment, store
    // purchase, status check); a cancellation waits for it to end.
    TrackedCall m_moneyCall;
    PaymentPoll m_poll;
    Timer m_closeTimer;
    CardEntry m_card;
    PromoEntry m_promo;
};

}  // namespace qm
