#include "app/commerce/payment_sheet_state.h"

#include "app/commerce/card_entry_rules.h"
#include "app/commerce/checkout_error_text.h"
#include "app/commerce/payment_answers.h"
#include "app/commerce/promo_code.h"
#include "app/commerce/store_credit.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/service/api_transport.h"
#include "app/service/order_api.h"
#include "app/service/promo_api.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/commerce/payment_log.h"

#include <QDateTime>

namespace qm {
namespace {

const QString kCancelFailed = QStringLiteral("Could not cancel the pending order on the server. Please try again.");

// The product's "id" as text; "" when missing.
QString productIdOf(const Json& product) { return readId(product, "id").value_or(QString()); }

QDate localToday() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowUtcMs()).toLocalTime().date(); }

}  // namespace

PaymentSheetState::PaymentSheetState(PaymentSheetRequest request, PaymentSheetServices services, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_services(std::move(services)) {}

PaymentSheetState::~PaymentSheetState() = default;

const AppLocalizations& PaymentSheetState::texts() const {
    static const CatalogueEn english;
    return m_services.texts ? m_services.texts() : english;
}

std::optional<QString> PaymentSheetState::authToken() const {
    if (!m_services.provider) return std::nullopt;
    return m_services.provider->authToken();
}

void PaymentSheetState::setState(PaymentState state) {
    m_state = state;
    Q_EMIT changed();
}

void PaymentSheetState::dispose() {
    m_shown = false;
    stopPolling();
    m_closeTimer.cancel();
    m_cardNumber.clear();
    m_expiry.clear();
    m_cvc.clear();
    m_promoText.clear();
}

void PaymentSheetState::closeSheet(std::optional<Json> result) {
    if (!m_shown) return;
    Q_EMIT closeRequested(std::move(result));
    dispose();
}

void PaymentSheetState::showPaymentError(const QString& text) {
    m_errorMessage = text;
    setState(PaymentState::error);
}

void PaymentSheetState::showMethodUnavailable() {
    if (!m_shown) return;
    Q_EMIT methodUnavailable();
    dispose();
}

bool PaymentSheetState::cashbackCredited() const { return m_promoCode && m_promoPercent.value_or(0) < 100; }

Json PaymentSheetState::resultMap() const {
    const auto text = [](const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); };
    return Json{{"success", true},
                {"order_id", text(m_orderId)},
                {"payment_id", m_paymentId ? Json(*m_paymentId) : Json(nullptr)},
                {"payment_method", text(m_selectedMethod)},
                {"cashback_credited", cashbackCredited()}};
}

void PaymentSheetState::startMoneyCall(QCoro::Task<> call, const char* label) {
    const int generation = ++m_moneyGeneration;
    auto running = Shared<void>::run(std::move(call));
    if (running.isDone()) return;
    m_moneyCall = running;
    detach(forgetMoneyCall(QPointer(this), running, generation), label);
}

QCoro::Task<> PaymentSheetState::forgetMoneyCall(QPointer<PaymentSheetState> self, Shared<void> call, int generation) {
    co_await call;
    if (self && self->m_moneyGeneration == generation) self->m_moneyCall.reset();
}

// ---- the order ----

void PaymentSheetState::startCheckout() {
    const int generation = ++m_orderGeneration;
    auto creation = Shared<void>::run(createOrder());
    m_pendingOrderCreation = creation;
    detach([](QPointer<PaymentSheetState> self, Shared<void> running, int started) -> QCoro::Task<> {
        co_await running;
        if (self && self->m_orderGeneration == started) self->m_pendingOrderCreation.reset();
    }(QPointer(this), creation, generation),
           "orderCreation");
}

QCoro::Task<> PaymentSheetState::createOrder() {
    QPointer guard(this);
    if (m_orderId) {
        showPaymentError(texts().pendingOrderExists());
        co_return;
    }
    m_isPaid = false;
    setState(PaymentState::processing);
    if (!m_services.provider) {
        showPaymentError(texts().unableConnectServer());
        co_return;
    }
    const auto token = authToken();
    if (!token) {
        showPaymentError(texts().loginToPurchase());
        co_return;
    }
    auto preparing = preparePaymentTransport(m_services.transport, *token);
    co_await std::move(preparing);
    if (!guard || !m_shown) co_return;
    const QString productId = productIdOf(m_request.product);
    paymentLog().debug(QStringLiteral("createOrder: productId=%1, quantity=%2").arg(productId).arg(m_request.orderQuantity));
    auto creating = OrderApi(m_services.transport).create(productId, m_request.orderQuantity);
    const auto answer = co_await std::move(creating);
    if (!guard || !m_shown) co_return;
    if (!answer) {
        paymentLog().debug(QStringLiteral("createOrder error: ") + answer.error().message);
        showPaymentError(paymentErrorMessage(texts(), answer.error().message));
        co_return;
    }
    const bool created = answer->code == 0 && answer->data;
    paymentLog().debug(QStringLiteral("createOrder response: success=%1, orderId=%2").arg(yesNo(created), created ? answer->data->id : QString()));
    if (!created) {
        showPaymentError(checkoutErrorMessage(texts(), answer->code, answer->message));
        co_return;
    }
    // The order exists from here on, so "Try Again" and "Close" cancel it even when its key is unusable.
    m_orderId = answer->data->id;
    m_paymentMethods = answer->data->paymentMethods;
    if (answer->data->pk) {
        auto key = decodeCardProcessorKey(*answer->data->pk);
        if (!key) {
            paymentLog().debug(QStringLiteral("createOrder error: ") + key.error().message);
            showPaymentError(paymentErrorMessage(texts(), key.error().message));
            co_return;
        }
        m_cardProcessorKey = *key;
    }
    setState(PaymentState::selectMethod);
}

// ---- choosing and paying ----

void PaymentSheetState::choosePaymentMethod(const QString& method) {
    m_selectedMethod = method;
    Q_EMIT changed();
}

void PaymentSheetState::createPayment() {
    // Nothing is paid for an order that is being cancelled: the cancellation could land after the payment.
    if (!hasSelectedMethod() || !m_orderId || m_state != PaymentState::selectMethod || m_moneyCall || m_isCancelling) return;
    const bool fullDiscount = m_promoPercent == 100;
    if (*m_selectedMethod == QLatin1String("card") && !fullDiscount) {
        setState(PaymentState::cardInput);
        return;
    }
    if (*m_selectedMethod == QLatin1String("apple") && !fullDiscount) {
        startMoneyCall(purchaseWithStore(), "purchaseWithStore");
        return;
    }
    startMoneyCall(sendPaymentRequest(std::nullopt), "createPayment");
}

void PaymentSheetState::payByCard() {
    if (m_state != PaymentState::cardInput || !canPayByCard() || m_moneyCall || m_isCancelling) return;
    startMoneyCall(payByCardFlow(), "payByCard");
}

QCoro::Task<> PaymentSheetState::payByCardFlow() {
    QPointer guard(this);
    setState(PaymentState::processing);
    auto tokenising = createStripeToken();
    auto token = co_await std::move(tokenising);
    if (!token || !guard || !m_shown) co_return;
    auto paying = sendPaymentRequest(std::move(token));
    co_await std::move(paying);
}

void PaymentSheetState::completePayment() {
    if (m_state == PaymentState::success) return;
    stopPolling();
    m_isPaid = true;
    setState(PaymentState::success);
    m_closeTimer = Clock::instance().singleShot(kCloseDelay, [this] { closeSheet(resultMap()); });
}

// ---- cancel and retry ----

void PaymentSheetState::cancelPendingOrder() {
    if (m_isCancelling || m_state == PaymentState::success || !m_shown) return;
    detach(cancelFlow(), "cancelPendingOrder");
}

QCoro::Task<> PaymentSheetState::cancelFlow() {
    QPointer guard(this);
    m_isCancelling = true;
    Q_EMIT changed();
    stopPolling();
    if (m_pendingOrderCreation) {
        const Shared<void> creation = *m_pendingOrderCreation;
        co_await creation;
        if (!guard) co_return;
    }
    // A payment under way may still succeed: its outcome decides, never a cancellation racing it.
    if (m_moneyCall) {
        const Shared<void> call = *m_moneyCall;
        co_await call;
        if (!guard) co_return;
    }
    if (!m_shown) co_return;
    if (m_isPaid) {
        m_isCancelling = false;
        Q_EMIT changed();
        co_return;
    }
    if (m_heldTransaction) {
        // The store has charged for this order: it stays, and the purchase is sent again later.
        Q_EMIT errorReported(texts().paymentVerificationTimedOut());
        closeSheet(std::nullopt);
        co_return;
    }
    auto cancelling = tryCancelOrder(m_orderId);
    const bool cancelled = co_await std::move(cancelling);
    if (!guard || !m_shown) co_return;
    if (cancelled) {
        closeSheet(std::nullopt);
        co_return;
    }
    if (++m_cancelFailures == 1) {
        m_isCancelling = false;
        showPaymentError(kCancelFailed);
        Q_EMIT errorReported(kCancelFailed);
        co_return;
    }
    closeSheet(std::nullopt);
}

QCoro::Task<bool> PaymentSheetState::tryCancelOrder(std::optional<QString> orderId) {
    QPointer guard(this);
    if (!orderId || orderId->isEmpty()) co_return true;
    const auto token = authToken();
    if (!token) co_return false;
    ApiTransport& transport = m_services.transport;
    auto preparing = preparePaymentTransport(transport, *token);
    co_await std::move(preparing);
    auto cancelling = OrderApi(transport).cancel(*orderId);
    const auto answer = co_await std::move(cancelling);
    const bool cancelled = answer && answer->code == 0;
    if (cancelled && guard && m_orderId == orderId) m_orderId.reset();
    co_return cancelled;
}

void PaymentSheetState::retryPayment() {
    if (m_isCancelling || m_moneyCall || !m_shown) return;
    if (m_heldTransaction) {
        stopPolling();
        m_errorMessage.reset();
        startMoneyCall(sendStoreTransaction(), "retryStoreTransaction");
        return;
    }
    detach(retryFlow(), "retryPayment");
}

QCoro::Task<> PaymentSheetState::retryFlow() {
    QPointer guard(this);
    stopPolling();
    m_errorMessage.reset();
    setState(PaymentState::processing);
    const std::optional<QString> cancelling = m_isPaid ? std::nullopt : m_orderId;
    auto cancellation = tryCancelOrder(cancelling);
    const bool cancelled = co_await std::move(cancellation);
    if (!guard) co_return;
    if (cancelled) {
        if (cancelling && m_orderId == cancelling) m_orderId.reset();
        resetForNewOrder();
        if (m_shown) startCheckout();
        co_return;
    }
    if (!m_shown) co_return;
    showPaymentError(kCancelFailed);
    Q_EMIT errorReported(kCancelFailed);
}

void PaymentSheetState::resetForNewOrder() {
    m_selectedMethod.reset();
    m_cardProcessorKey.reset();
    m_paymentId.reset();
    m_redirectUrl.reset();
    m_errorMessage.reset();
    m_promoCode.reset();
    m_promoPercent.reset();
    m_promoError.reset();
    m_paymentMethods.clear();
    m_promoText.clear();
    m_pollCount = 0;
    m_countdownSeconds = 0;
    m_pollDeadline.reset();
    m_isPaid = false;
    m_cancelFailures = 0;
}

// ---- card entry ----

void PaymentSheetState::setCardNumber(const QString& text) {
    m_cardNumber = text;
    const CardType brand = detectCardBrand(text);
    const bool valid = luhnValid(text);
    const bool redraw = brand != m_cardBrand || valid != m_cardNumberValid;
    m_cardBrand = brand;
    m_cardNumberValid = valid;
    if (redraw) Q_EMIT changed();
    if (numberComplete(text) && m_focusedField == CardField::number) Q_EMIT focusRequested(CardField::expiry);
}

void PaymentSheetState::setExpiry(const QString& text) {
    m_expiry = text;
    const bool valid = qm::expiryValid(text, localToday());
    if (std::exchange(m_expiryValid, valid) != valid) Q_EMIT changed();
    if (expiryComplete(text) && m_focusedField == CardField::expiry) Q_EMIT focusRequested(CardField::cvc);
}

void PaymentSheetState::setCvc(const QString& text) {
    m_cvc = text;
    // Checked against the brand known now; a later change of the number does not check it again.
    const bool valid = qm::cvcValid(text, m_cardBrand);
    if (std::exchange(m_cvcValid, valid) != valid) Q_EMIT changed();
}

void PaymentSheetState::setFocusedField(CardField field) {
    if (std::exchange(m_focusedField, field) != field) Q_EMIT changed();
}

// ---- promo code ----

void PaymentSheetState::setPromoText(const QString& text) { m_promoText = text; }

void PaymentSheetState::applyPromoCode() {
    const QString code = m_promoText.trimmed().toUpper();
    if (!promoPatternMatches(code)) {
        m_promoError = texts().promoCodeFormat();
        Q_EMIT changed();
        return;
    }
    if (m_isApplyingPromo) return;
    tapHaptic();
    m_isApplyingPromo = true;
    m_promoError.reset();
    Q_EMIT changed();
    detach(applyPromoFlow(code), "applyPromoCode");
}

QCoro::Task<> PaymentSheetState::applyPromoFlow(QString code) {
    QPointer guard(this);
    if (const auto token = authToken()) {
        auto preparing = preparePaymentTransport(m_services.transport, *token);
        co_await std::move(preparing);
        if (!guard || !m_shown) co_return;
    }
    auto applying = PromoApi(m_services.transport).apply(code);
    const auto answer = co_await std::move(applying);
    if (!guard || !m_shown) co_return;
    std::optional<QString> failure;
    if (!answer) {
        failure = paymentErrorMessage(texts(), answer.error().message);
    } else if (answer->code != 0 || !answer->data) {
        failure = promoErrorText(texts(), answer->code, answer->message);
    } else if (auto discount = readOptionalInt(*answer->data, "discount"); !discount) {
        failure = paymentErrorMessage(texts(), discount.error().message);
    } else {
        m_promoPercent = *discount;
        m_promoCode = code;
        m_promoError.reset();
    }
    if (failure) {
        m_promoCode.reset();
        m_promoPercent.reset();
        m_promoError = failure;
    }
    m_isApplyingPromo = false;
    Q_EMIT changed();
}

void PaymentSheetState::removePromoCode() {
    tapHaptic();
    m_promoCode.reset();
    m_promoPercent.reset();
    m_promoText.clear();
    m_promoError.reset();
    Q_EMIT changed();
}

}  // namespace qm
