/*
 * Drives one payment from order creation to success, cancellation or a fresh try. createOrder()
 * obtains the order and its methods, createPayment() routes the chosen method, and
 * completePayment() shows success and closes after a delay. Network steps are coroutines, so the
 * object may be destroyed or the sheet closed while they wait: a QPointer guard and m_shown are
 * checked before members are used again. m_orderCreation and m_moneyCall hold the running calls,
 * so that cancelFlow() can wait for them before deciding what to do with the order.
 */
#include "app/commerce/payment_sheet_state.h"

#include "app/commerce/checkout_error_text.h"
#include "app/commerce/payment_answers.h"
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

// Goes through Clock for the time and then converts to the local zone, since the date may differ
// from the UTC one: 20:00 UTC on 31 March is already 1 April at UTC+10.
QDate localToday() { return QDateTime::fromMSecsSinceEpoch(Clock::instance().nowUtcMs()).toLocalTime().date(); }

}  // namespace

PaymentSheetState::PaymentSheetState(PaymentSheetRequest request, PaymentSheetServices services, QObject* parent)
    : QObject(parent),
      m_request(std::move(request)),
      m_services(std::move(services)),
      m_poll([this] { Q_EMIT changed(); }, [this] { dueStatusCheck(); }) {}

PaymentSheetState::~PaymentSheetState() = default;

const AppLocalizations& PaymentSheetState::texts() const {
    static const CatalogueEn english;
    // Falls back to English when no text source was supplied; the static catalogue keeps the
    // returned reference valid.
    return m_services.texts ? m_services.texts() : english;
}

std::optional<QString> PaymentSheetState::authToken() const {
    // The provider is a QPointer, so this also covers one destroyed while the sheet is open;
    // callers see it as having no token.
    if (!m_services.provider) return std::nullopt;
    return m_services.provider->authToken();
}

void PaymentSheetState::setState(PaymentState state) {
    // The state is stored before the signal, because views read state() while handling changed().
    m_state = state;
    Q_EMIT changed();
}

void PaymentSheetState::dispose() {
    // Cleared first, so anything that runs from here on already sees the sheet as closed.
    m_shown = false;
    stopPolling();
    m_closeTimer.cancel();
    m_card.wipe();
    m_promo.wipeText();
}

void PaymentSheetState::closeSheet(std::optional<Json> result) {
    // Makes a second close harmless: once dispose() has run, no further closeRequested is sent.
    if (!m_shown) return;
    Q_EMIT closeRequested(std::move(result));
    dispose();
}

void PaymentSheetState::showPaymentError(const QString& text) {
    m_errorMessage = text;
    setState(PaymentState::error);
}

// Ends the sheet through its own signal in place of closeRequested, so no result accompanies it.
void PaymentSheetState::showMethodUnavailable() {
    if (!m_shown) return;
    Q_EMIT methodUnavailable();
    dispose();
}

// "success" is fixed at true, so the map has meaning only after a payment. Missing values are
// written as null, which keeps all five keys present.
Json PaymentSheetState::resultMap() const {
    const auto text = [](const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); };
    return Json{{"success", true},
                {"order_id", text(m_order.id)},
                {"payment_id", m_order.paymentId ? Json(*m_order.paymentId) : Json(nullptr)},
                {"payment_method", text(m_selectedMethod)},
                {"cashback_credited", cashbackCredited()}};
}

// ---- the order ----

void PaymentSheetState::startCheckout() { m_orderCreation.start(createOrder(), "orderCreation"); }

QCoro::Task<> PaymentSheetState::createOrder() {
    QPointer guard(this);
    // An order id still set means an order is pending; a second one is refused until
    // tryCancelOrder() or a reset has cleared it.
    if (m_order.id) {
        showPaymentError(texts().pendingOrderExists());
        co_return;
    }
    m_order.paid = false;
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
    // The guard is tested first: m_shown is a member and may be read only while the object still
    // exists. The same test follows the other waits.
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
    // Code 0 alone is not enough; without data there is no order id to keep, and the answer is
    // handled as an error.
    const bool created = answer->code == 0 && answer->data;
    paymentLog().debug(QStringLiteral("createOrder response: success=%1, orderId=%2").arg(yesNo(created), created ? answer->data->id : QString()));
    if (!created) {
        showPaymentError(checkoutErrorMessage(texts(), answer->code, answer->message));
        co_return;
    }
    // The order exists from here on, so "Try Again" and "Close" cancel it even when its key is unusable.
    m_order.id = answer->data->id;
    m_order.paymentMethods = answer->data->paymentMethods;
    // The key is optional: an order without one still reaches method selection, while one that
    // can't be decoded stops with an error.
    if (answer->data->pk) {
        auto key = decodeCardProcessorKey(*answer->data->pk);
        if (!key) {
            paymentLog().debug(QStringLiteral("createOrder error: ") + key.error().message);
            showPaymentError(paymentErrorMessage(texts(), key.error().message));
            co_return;
        }
        m_order.cardProcessorKey = *key;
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
    if (!hasSelectedMethod() || !m_order.id || m_state != PaymentState::selectMethod || m_moneyCall.isRunning() ||
        m_order.cancelling) {
        return;
    }
    // The promo takes part in the choice, so the same method can lead to a different route once
    // the code covers the whole amount.
    switch (paymentRoute(*m_selectedMethod, m_promo.coversAll())) {
    // Opening the form moves no money, so no call is tracked yet; payByCard() starts it later.
    case PaymentRoute::cardForm: setState(PaymentState::cardInput); break;
    case PaymentRoute::store: m_moneyCall.start(purchaseWithStore(), "purchaseWithStore"); break;
    case PaymentRoute::request: m_moneyCall.start(sendPaymentRequest(std::nullopt), "createPayment"); break;
    }
}

void PaymentSheetState::payByCard() {
    if (m_state != PaymentState::cardInput || !canPayByCard() || m_moneyCall.isRunning() || m_order.cancelling) return;
    m_moneyCall.start(payByCardFlow(), "payByCard");
}

// Tokenising and paying run as one tracked call, so m_moneyCall stays busy across both and a
// cancellation waits for the pair.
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
    // Keeps a repeated success report from restarting the close timer.
    if (m_state == PaymentState::success) return;
    stopPolling();
    // Set before the state changes, so a cancelFlow() that was waiting for the payment finds the
    // order paid and gives up.
    m_order.paid = true;
    setState(PaymentState::success);
    // Kept in a member so that dispose() can stop it if the sheet closes within the one-second
    // delay.
    m_closeTimer = Clock::instance().singleShot(kCloseDelay, [this] { closeSheet(resultMap()); });
}

// ---- cancel and retry ----

void PaymentSheetState::cancelPendingOrder() {
    // QCoro tasks start running at once, so cancelFlow() has set the cancelling flag before this
    // method returns and a second click stops here.
    if (m_order.cancelling || m_state == PaymentState::success || !m_shown) return;
    detach(cancelFlow(), "cancelPendingOrder");
}

QCoro::Task<> PaymentSheetState::cancelFlow() {
    QPointer guard(this);
    m_order.cancelling = true;
    Q_EMIT changed();
    stopPolling();
    // Without this wait, an order still being created would have no id to cancel yet and would
    // stay on the server after the sheet closed.
    if (const auto creation = m_orderCreation.running()) {
        co_await *creation;
        if (!guard) co_return;
    }
    // A payment under way may still succeed: its outcome decides, never a cancellation racing it.
    if (const auto call = m_moneyCall.running()) {
        co_await *call;
        if (!guard) co_return;
    }
    if (!m_shown) co_return;
    // The payment won: completePayment() has already shown success and set the close timer, so
    // only the flag is taken back.
    if (m_order.paid) {
        m_order.cancelling = false;
        Q_EMIT changed();
        co_return;
    }
    if (m_order.heldTransaction) {
        // The store has charged for this order: it stays, and the purchase is sent again later.
        Q_EMIT errorReported(texts().paymentVerificationTimedOut());
        closeSheet(std::nullopt);
        co_return;
    }
    auto cancelling = tryCancelOrder(m_order.id);
    const bool cancelled = co_await std::move(cancelling);
    if (!guard || !m_shown) co_return;
    if (cancelled) {
        closeSheet(std::nullopt);
        co_return;
    }
    // The first failure raises the count from 0 to 1 and keeps the sheet open with an error; the
    // next raises it to 2 and falls through to closing, so the user isn't trapped by a server that
    // keeps refusing.
    if (++m_order.cancelFailures == 1) {
        m_order.cancelling = false;
        showPaymentError(kCancelFailed);
        Q_EMIT errorReported(kCancelFailed);
        co_return;
    }
    closeSheet(std::nullopt);
}

// Answers whether the order no longer stands in the way: true also when there was none to cancel,
// false when there is no token or the server doesn't confirm.
QCoro::Task<bool> PaymentSheetState::tryCancelOrder(std::optional<QString> orderId) {
    QPointer guard(this);
    if (!orderId || orderId->isEmpty()) co_return true;
    const auto token = authToken();
    if (!token) co_return false;
    // A local reference, so the cancel request can still go out after this object is gone; members
    // are touched again only behind the guard.
    ApiTransport& transport = m_services.transport;
    auto preparing = preparePaymentTransport(transport, *token);
    co_await std::move(preparing);
    auto cancelling = OrderApi(transport).cancel(*orderId);
    const auto answer = co_await std::move(cancelling);
    const bool cancelled = answer && answer->code == 0;
    // The id is compared so that a late answer can't clear a different order that has taken its
    // place.
    if (cancelled && guard && m_order.id == orderId) m_order.id.reset();
    co_return cancelled;
}

void PaymentSheetState::retryPayment() {
    if (m_order.cancelling || m_moneyCall.isRunning() || !m_shown) return;
    // The store has already charged, so the same order is kept and its transaction sent again,
    // rather than cancelled and replaced.
    if (m_order.heldTransaction) {
        stopPolling();
        m_errorMessage.reset();
        m_moneyCall.start(sendStoreTransaction(), "retryStoreTransaction");
        return;
    }
    detach(retryFlow(), "retryPayment");
}

QCoro::Task<> PaymentSheetState::retryFlow() {
    QPointer guard(this);
    stopPolling();
    m_errorMessage.reset();
    setState(PaymentState::processing);
    // A paid order is never sent for cancellation; passing none makes tryCancelOrder() report true
    // at once.
    const std::optional<QString> cancelling = m_order.paid ? std::nullopt : m_order.id;
    auto cancellation = tryCancelOrder(cancelling);
    const bool cancelled = co_await std::move(cancellation);
    if (!guard) co_return;
    if (cancelled) {
        // tryCancelOrder() accepts an empty id without clearing it, so it is cleared here;
        // createOrder() refuses to run while an id is set.
        if (cancelling && m_order.id == cancelling) m_order.id.reset();
        resetForNewOrder();
        if (m_shown) startCheckout();
        co_return;
    }
    if (!m_shown) co_return;
    showPaymentError(kCancelFailed);
    Q_EMIT errorReported(kCancelFailed);
}

// The chosen method and promo code go with the old order, but the card entry is left alone here.
void PaymentSheetState::resetForNewOrder() {
    m_selectedMethod.reset();
    m_errorMessage.reset();
    m_order.startOver();
    m_promo.clear();
    m_poll.reset();
}

// ---- card entry ----

void PaymentSheetState::edited(const CardEdit& edit) {
    // Redraw comes before the focus request, so the views have taken in the edit when the focus
    // moves.
    if (edit.redraw) Q_EMIT changed();
    if (edit.moveFocusTo) Q_EMIT focusRequested(*edit.moveFocusTo);
}

void PaymentSheetState::setCardNumber(const QString& text) { edited(m_card.setNumber(text)); }

void PaymentSheetState::setExpiry(const QString& text) { edited(m_card.setExpiry(text, localToday())); }

void PaymentSheetState::setCvc(const QString& text) { edited(m_card.setCvc(text)); }

void PaymentSheetState::setFocusedField(CardField field) {
    if (m_card.setFocused(field)) Q_EMIT changed();
}

// ---- promo code ----

void PaymentSheetState::setPromoText(const QString& text) { m_promo.setText(text); }

void PaymentSheetState::applyPromoCode() {
    // Only a code that is really sent gives a haptic tap; a badly formed one just redraws, and a
    // click during a running request is ignored.
    switch (m_promo.requestApply(texts())) {
    case PromoEntry::Request::badFormat: Q_EMIT changed(); return;
    case PromoEntry::Request::busy: return;
    case PromoEntry::Request::send: break;
    }
    tapHaptic();
    Q_EMIT changed();
    detach(applyPromoFlow(), "applyPromoCode");
}

QCoro::Task<> PaymentSheetState::applyPromoFlow() {
    QPointer guard(this);
    // Copied before the first wait, so typing in the field meanwhile can't change the code that is
    // sent.
    const QString code = m_promo.pending();
    // Unlike createOrder(), a missing token doesn't stop the flow; the request goes out without
    // that preparation.
    if (const auto token = authToken()) {
        auto preparing = preparePaymentTransport(m_services.transport, *token);
        co_await std::move(preparing);
        if (!guard || !m_shown) co_return;
    }
    auto applying = PromoApi(m_services.transport).apply(code);
    const auto answer = co_await std::move(applying);
    if (!guard || !m_shown) co_return;
    // Each branch ends in refused() or accepted(), so the entry has its outcome before the single
    // changed() below.
    if (!answer) {
        m_promo.refused(paymentErrorMessage(texts(), answer.error().message));
    } else if (answer->code != 0 || !answer->data) {
        m_promo.refused(promoErrorText(texts(), answer->code, answer->message));
    } else if (auto discount = readOptionalInt(*answer->data, "discount"); !discount) {
        m_promo.refused(paymentErrorMessage(texts(), discount.error().message));
    } else {
        m_promo.accepted(*discount);
    }
    Q_EMIT changed();
}

void PaymentSheetState::removePromoCode() {
    tapHaptic();
    m_promo.clear();
    Q_EMIT changed();
}

}  // namespace qm
