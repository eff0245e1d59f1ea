#pragma once

#include "app/commerce/card_brand.h"
#include "app/commerce/payment_state.h"
#include "common/async.h"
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

enum class CardField { none, number, expiry, cvc };

// The payment sheet's controller: the order it creates on opening, the chosen method and
// promo code, the card entry, the payment calls and the status polling, success, cancel and
// retry. It owns no view; the sheet redraws on changed() and acts on its other signals.
// After dispose() (the sheet closed) late answers change nothing and nothing is closed again.
class PaymentSheetState : public QObject {
    Q_OBJECT
public:
    static constexpr Millis kPollInterval{15'000};
    static constexpr Millis kTickPeriod{1'000};
    static constexpr int kPollLimit = 60;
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
    const QStringList& paymentMethods() const { return m_paymentMethods; }
    const std::optional<QString>& orderId() const { return m_orderId; }
    const std::optional<qint64>& paymentId() const { return m_paymentId; }
    const std::optional<QString>& redirectUrl() const { return m_redirectUrl; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isCancelling() const { return m_isCancelling; }
    bool isPaid() const { return m_isPaid; }
    int pollCount() const { return m_pollCount; }
    int countdownSeconds() const { return m_countdownSeconds; }
    bool isPolling() const { return m_pollTicker.isActive(); }
    const QString& cardNumber() const { return m_cardNumber; }
    const QString& expiry() const { return m_expiry; }
    const QString& cvc() const { return m_cvc; }
    CardField focusedField() const { return m_focusedField; }
    CardType cardBrand() const { return m_cardBrand; }
    bool cardNumberValid() const { return m_cardNumberValid; }
    bool expiryValid() const { return m_expiryValid; }
    bool cvcValid() const { return m_cvcValid; }
    bool canPayByCard() const { return m_cardNumberValid && m_expiryValid && m_cvcValid; }
    const QString& promoText() const { return m_promoText; }
    const std::optional<QString>& promoCode() const { return m_promoCode; }
    const std::optional<qint64>& promoPercent() const { return m_promoPercent; }
    const std::optional<QString>& promoError() const { return m_promoError; }
    bool isApplyingPromo() const { return m_isApplyingPromo; }
    bool isStoreBuild() const { return m_services.isStoreBuild(); }
    // A cashback is credited when a code is applied and the discount is below 100 %.
    bool cashbackCredited() const;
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
    // Only one call that can move money runs at a time (payment request, card payment, store
    // purchase, status check); a cancellation waits for it to end.
    void startMoneyCall(QCoro::Task<> call, const char* label);
    static QCoro::Task<> forgetMoneyCall(QPointer<PaymentSheetState> self, Shared<void> call, int generation);
    void dueStatusCheck();

    QCoro::Task<> createOrder();
    QCoro::Task<> sendPaymentRequest(std::optional<QString> cardToken);
    QCoro::Task<> payByCardFlow();
    void failPayment(const QString& error);
    QCoro::Task<std::optional<QString>> createStripeToken();
    void handleCheckoutUrl();
    void startPolling();
    void pollTick();
    QCoro::Task<> checkPaymentStatus(QString authToken, qint64 paymentId, QString orderId);
    QCoro::Task<> purchaseWithStore();
    QCoro::Task<> sendStoreTransaction();
    QCoro::Task<> cancelFlow();
    QCoro::Task<> retryFlow();
    QCoro::Task<bool> tryCancelOrder(std::optional<QString> orderId);
    QCoro::Task<> applyPromoFlow(QString code);

    PaymentSheetRequest m_request;
    PaymentSheetServices m_services;
    bool m_shown = true;

    PaymentState m_state = PaymentState::selectMethod;
    std::optional<QString> m_selectedMethod;
    QStringList m_paymentMethods;
    std::optional<QString> m_orderId;
    std::optional<QString> m_cardProcessorKey;
    std::optional<qint64> m_paymentId;
    std::optional<QString> m_redirectUrl;
    std::optional<QString> m_errorMessage;
    std::optional<Shared<void>> m_pendingOrderCreation;
    int m_orderGeneration = 0;
    bool m_isCancelling = false;
    int m_cancelFailures = 0;
    bool m_isPaid = false;
    std::optional<Shared<void>> m_moneyCall;
    int m_moneyGeneration = 0;
    // A store transaction the store has charged and the service has not yet credited: its
    // order is never cancelled, and "Try Again" sends it again.
    std::optional<QString> m_heldTransaction;

    Timer m_pollTicker;
    int m_pollCount = 0;
    int m_countdownSeconds = 0;
    std::optional<Millis> m_pollDeadline;
    bool m_checkRunning = false;
    Timer m_closeTimer;

    QString m_cardNumber;
    QString m_expiry;
    QString m_cvc;
    CardField m_focusedField = CardField::none;
    CardType m_cardBrand = CardType::unknown;
    bool m_cardNumberValid = false;
    bool m_expiryValid = false;
    bool m_cvcValid = false;

    QString m_promoText;
    std::optional<QString> m_promoCode;
    std::optional<qint64> m_promoPercent;
    std::optional<QString> m_promoError;
    bool m_isApplyingPromo = false;
};

}  // namespace qm
