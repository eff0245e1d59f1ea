// The payment sheet's calls outward: the payment request, the checkout address, the status
// polling, the card token and the store purchase.
#include "app/commerce/apple_iap.h"
#include "app/commerce/card_entry_rules.h"
#include "app/commerce/card_token_client.h"
#include "app/commerce/checkout_error_text.h"
#include "app/commerce/payment_answers.h"
#include "app/commerce/payment_sheet_state.h"
#include "app/commerce/store_credit.h"
#include "app/commerce/store_purchase_ledger.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_transport.h"
#include "app/service/order_api.h"
#include "app/service/payment_api.h"
#include "app/commerce/payment_log.h"

namespace qm {

// ---- the payment request ----

void PaymentSheetState::failPayment(const QString& error) {
    // A refused method is no failed payment: it closes the sheet and brings up its own dialog, so
    // it is sorted out before the error step is shown.
    if (isMethodUnavailableError(error)) {
        showMethodUnavailable();
        return;
    }
    showPaymentError(paymentErrorMessage(texts(), error));
}

// Sends the order with the chosen method, the promo code and, for a card, its token, then moves on
// by the answer: paid, a checkout address to show, or waiting with status checks. Failures end in
// the error step or the refused-method dialog.
QCoro::Task<> PaymentSheetState::sendPaymentRequest(std::optional<QString> cardToken) {
    // This object can be destroyed while the coroutine waits. After a wait the guard must be
    // tested before m_shown or another member is touched; m_shown then tells whether the sheet is
    // still in use.
    QPointer guard(this);
    setState(PaymentState::processing);
    const auto token = authToken();
    if (!token) {
        showPaymentError(texts().sessionExpired());
        co_return;
    }
    auto preparing = preparePaymentTransport(m_services.transport, *token);
    co_await std::move(preparing);
    // Method and order are tested again because either may have been cleared during the wait;
    // reading an empty optional below would be undefined.
    if (!guard || !m_shown || !m_selectedMethod || !m_order.id) co_return;
    const QString method = *m_selectedMethod;
    const QString orderId = *m_order.id;
    const std::optional<QString> promo = m_promo.code();
    paymentLog().debug(QStringLiteral("createPayment: orderId=%1, method=%2, hasToken=%3, hasPromo=%4")
                   .arg(orderId, method, yesNo(cardToken.has_value()), yesNo(promo.has_value())));
    auto paying = PaymentApi(m_services.transport).pay(method, orderId, promo, cardToken);
    const auto answer = co_await std::move(paying);
    // The token is dropped once the request has its answer, so it does not stay in the coroutine's
    // frame any longer.
    cardToken.reset();
    if (!guard || !m_shown) co_return;
    if (!answer) {
        paymentLog().debug(QStringLiteral("createPayment error: ") + answer.error().message);
        failPayment(answer.error().message);
        co_return;
    }
    // An answer without data is read as an empty one, which lets the log line below be written for
    // refusals too.
    const auto read = answer->data ? readPaymentAnswer(*answer->data) : Result<PaymentAnswer>(PaymentAnswer{});
    paymentLog().debug(QStringLiteral("createPayment response: success=%1, paymentId=%2, status=%3")
                   .arg(yesNo(answer->code == 0),
                        read && read->paymentId ? QString::number(*read->paymentId) : QStringLiteral("null"),
                        read ? read->status : QString()));
    // The service's refusal is handled before a reading error, so its own code and message decide
    // what the user sees even when the data is malformed.
    if (answer->code != 0 || !answer->data) {
        if (isMethodUnavailableError(answer->message)) {
            showMethodUnavailable();
        } else {
            showPaymentError(checkoutErrorMessage(texts(), answer->code, answer->message));
        }
        co_return;
    }
    if (!read) {
        paymentLog().debug(QStringLiteral("createPayment error: ") + read.error().message);
        failPayment(read.error().message);
        co_return;
    }
    // Stored before the status is looked at, because the status checks started below ask by this
    // identifier.
    m_order.paymentId = read->paymentId;
    m_order.redirectUrl = read->redirectUrl;
    if (read->promoDiscount) m_promo.setPercent(*read->promoDiscount);
    // A final status wins over an address: an answer with "succeeded" and a "redirect_url"
    // completes the payment and shows no code.
    if (isFinalPaymentStatus(read->status)) {
        completePayment();
    } else if (m_order.redirectUrl && !m_order.redirectUrl->isEmpty()) {
        handleCheckoutUrl();
    } else {
        startPolling();
    }
}

void PaymentSheetState::handleCheckoutUrl() {
    // This desktop system shows the checkout address as a QR code to scan with a phone. The
    // phone opens whatever the code holds, so only an https page is ever put into one.
    if (!isCheckoutAddress(m_order.redirectUrl.value_or(QString()))) {
        const QString error = QStringLiteral("the checkout address is not an https page");
        paymentLog().debug(QStringLiteral("createPayment error: ") + error);
        failPayment(error);
        return;
    }
    // The step is set before polling starts, because startPolling() keeps a QR step but would
    // replace the processing step with the waiting one.
    setState(PaymentState::qrCode);
    startPolling();
}

// ---- polling ----

void PaymentSheetState::stopPolling() { m_poll.stop(); }

void PaymentSheetState::startPolling() {
    paymentLog().debug(QStringLiteral("startPolling: paymentId=%1, interval=%2s")
                   .arg(m_order.paymentId ? QString::number(*m_order.paymentId) : QStringLiteral("null"))
                   .arg(kPollInterval.count() / 1000));
    m_poll.start();
    if (m_state != PaymentState::qrCode && m_state != PaymentState::redirecting) {
        setState(PaymentState::polling);
    } else {
        // The QR code or redirect step stays on screen while checks run. With no change of step,
        // the signal is sent by hand so the fresh countdown is drawn.
        Q_EMIT changed();
    }
}

void PaymentSheetState::dueStatusCheck() {
    if (!m_order.id) return;
    // Counted before the tests below, so a skipped check uses up its turn too. With a limit of 60,
    // 59 turns pass and the 60th ends the wait, after about 60 × 15 s, or 15 minutes.
    if (!m_poll.countCheck()) {
        stopPolling();
        showPaymentError(texts().paymentVerificationTimedOut());
        return;
    }
    const auto token = authToken();
    // Without a sign-in or a payment identifier this turn passes silently and the countdown goes
    // on to the next.
    if (!token || !m_order.paymentId) return;
    // One check at a time: a check still waiting for its answer makes this one skip.
    if (m_moneyCall.isRunning()) {
        paymentLog().debug(QStringLiteral("checkPaymentStatus: skipped, the last check is still running"));
        return;
    }
    m_moneyCall.start(checkPaymentStatus(*token, *m_order.paymentId, *m_order.id), "checkPaymentStatus");
}

// Asks once for the payment's status. A failed call, a refusal or an unreadable status ends only
// this check: the poll keeps running and the next turn asks again. The arguments are taken by
// value, so they stay valid over the waits whatever happens to the order.
QCoro::Task<> PaymentSheetState::checkPaymentStatus(QString authToken, qint64 paymentId, QString orderId) {
    QPointer guard(this);
    ApiTransport& transport = m_services.transport;
    auto preparing = preparePaymentTransport(transport, authToken);
    co_await std::move(preparing);
    if (!guard || !m_shown) co_return;
    paymentLog().debug(QStringLiteral("checkPaymentStatus: paymentId=%1, pollCount=%2").arg(paymentId).arg(m_poll.count()));
    auto checking = PaymentApi(transport).confirm(paymentId);
    const auto answer = co_await std::move(checking);
    if (!guard || !m_shown) co_return;
    if (!answer) {
        paymentLog().debug(QStringLiteral("checkPaymentStatus error: ") + answer.error().message);
        co_return;
    }
    if (answer->code != 0 || !answer->data) co_return;
    const auto status = readText(*answer->data, "status");
    if (!status) {
        paymentLog().debug(QStringLiteral("checkPaymentStatus error: ") + status.error().message);
        co_return;
    }
    paymentLog().debug(QStringLiteral("checkPaymentStatus response: status=") + *status);
    if (isFinalPaymentStatus(*status)) {
        if (m_order.paid) co_return;
        stopPolling();
        // Set before the order is confirmed, not after, so that another check coming through
        // during that wait stops at the test above and does not confirm twice.
        m_order.paid = true;
        paymentLog().debug(QStringLiteral("confirmOrder: orderId=") + orderId);
        auto confirming = OrderApi(transport).confirm(orderId);
        const auto confirmed = co_await std::move(confirming);
        // The payment is already final, so the sheet completes whatever this confirmation
        // returned.
        Q_UNUSED(confirmed);
        if (!guard || !m_shown) co_return;
        completePayment();
    } else if (isFailedPaymentStatus(*status)) {
        stopPolling();
        // Only a status known as failed ends the wait; one that is neither final nor failed
        // changes nothing, and polling continues.
        showPaymentError(texts().paymentDeclined());
    }
}

// ---- the card token ----

QCoro::Task<std::optional<QString>> PaymentSheetState::createStripeToken() {
    QPointer guard(this);
    // Returns the token, or nothing after an error has been shown here or the sheet has gone. A
    // caller that gets nothing therefore has no message of its own to add.
    if (!m_order.cardProcessorKey) {
        showPaymentError(texts().paymentConfigurationError());
        co_return std::nullopt;
    }
    const auto expiry = splitExpiry(m_card.expiry());
    if (!expiry) {
        showPaymentError(texts().invalidExpiryDate());
        co_return std::nullopt;
    }
    CardDetails card{digitsOf(m_card.number()), expiry->month, expiry->year, m_card.cvc().trimmed()};
    QString key = *m_order.cardProcessorKey;
    paymentLog().debug(QStringLiteral("createStripeToken: submitting card to Stripe"));
    auto tokenising = m_services.cardTokens.createToken(std::move(key), std::move(card));
    const auto answer = co_await std::move(tokenising);
    if (!guard || !m_shown) co_return std::nullopt;
    if (!answer) {
        paymentLog().debug(QStringLiteral("createStripeToken error: ") + answer.error().message);
        // When no usable answer came, the general text goes in front of the technical message; a
        // refusal by the processor is shown without that prefix.
        showPaymentError(texts().cardProcessFailed() + QStringLiteral(": ") + answer.error().message);
        co_return std::nullopt;
    }
    paymentLog().debug(QStringLiteral("createStripeToken response: statusCode=%1").arg(answer->status));
    if (answer->status == 200) co_return answer->token;
    const QString message = answer->errorMessage.value_or(texts().cardProcessFailed());
    paymentLog().debug(QStringLiteral("createStripeToken error: ") + message);
    // The processor's own words, unchanged.
    showPaymentError(message);
    co_return std::nullopt;
}

// ---- the store purchase ----

QCoro::Task<> PaymentSheetState::purchaseWithStore() {
    // Checks whatever could stop the purchase first, then lets the store charge, records the
    // transaction and hands it over for crediting.
    QPointer guard(this);
    if (!m_order.id) co_return;
    setState(PaymentState::processing);
    // Tested before the store is asked, because a charge made without a sign-in could not be
    // credited by this sheet.
    if (!authToken()) {
        showPaymentError(texts().sessionExpired());
        co_return;
    }
    // A store product identifier may come as text or as a number.
    const QString productId = readId(m_request.product, "apple_sku").value_or(QString());
    if (productId.isEmpty()) {
        showPaymentError(texts().productNotForApplePay());
        co_return;
    }
    AppleIAP* store = m_services.store;
    paymentLog().debug(QStringLiteral("Apple IAP: Initializing"));
    bool ready = false;
    // Without a store client, ready stays false, and the user gets the same message as for a store
    // that failed to initialize.
    if (store) {
        auto initializing = store->initialize();
        ready = co_await std::move(initializing);
    }
    if (!guard || !m_shown) co_return;
    if (!ready) {
        showPaymentError(texts().appleIapUnavailable());
        co_return;
    }
    paymentLog().debug(QStringLiteral("Apple IAP: Starting purchase"));
    // Order and promo code are copied before the purchase, so the ledger entry names what was
    // being bought even if the state changes or goes away while the store's dialog is open.
    const QString orderId = *m_order.id;
    const std::optional<QString> promo = m_promo.code();
    // Bound now because m_services belongs to this object and may not be read after the wait until
    // the guard is tested. The ledger itself must outlive the sheet, as it is written to below
    // before that test.
    StorePurchaseLedger& ledger = m_services.ledger;
    auto purchasing = store->purchase(productId);
    const auto transaction = co_await std::move(purchasing);
    if (transaction) {
        // The store has charged: which order this pays for is kept before anything else, so the
        // purchase is credited to it even when the sheet or the app goes away now.
        auto remembering = ledger.remember(*transaction, StorePurchaseLedger::Entry{orderId, promo});
        const auto remembered = co_await std::move(remembering);
        // A failed write does not stop the crediting: the store has charged, so the transaction is
        // still sent now.
        Q_UNUSED(remembered);
    }
    // Tested only after the ledger entry is written. Moved above it, a sheet closed during the
    // purchase would leave a charge with no record of its order.
    if (!guard || !m_shown) co_return;
    if (!transaction) {
        showPaymentError(texts().purchaseCancelledFailed());
        co_return;
    }
    // From here the order counts as charged, and a later attempt sends this transaction again
    // instead of buying once more.
    m_order.heldTransaction = *transaction;
    paymentLog().debug(QStringLiteral("Apple IAP: Purchase completed"));
    auto sending = sendStoreTransaction();
    co_await std::move(sending);
}

QCoro::Task<> PaymentSheetState::sendStoreTransaction() {
    QPointer guard(this);
    // Serves both the first sending and a repeated one, so it relies on the stored transaction
    // alone and does nothing when there is none.
    if (!m_order.heldTransaction || !m_order.id || !m_services.store) co_return;
    setState(PaymentState::processing);
    const QString transaction = *m_order.heldTransaction;
    const auto token = authToken();
    StorePurchaseLedger& ledger = m_services.ledger;
    // The claim keeps two places from crediting one transaction at once. Without a token it is not
    // attempted, so this early return has no claim to give back.
    if (!token || !ledger.claim(transaction)) {
        // Signed out meanwhile, or crediting already under way elsewhere: the order stays.
        showPaymentError(texts().paymentVerificationTimedOut());
        co_return;
    }
    const StoreCreditServices services{m_services.transport, *m_services.store, ledger};
    const QString orderId = *m_order.id;
    const std::optional<QString> promo = m_promo.code();
    auto crediting = creditStoreTransaction(services, *token, transaction, orderId, promo);
    const StoreCredit credit = co_await std::move(crediting);
    // Released before the guard is tested, so the claim is given back even when the sheet closed
    // during the wait; otherwise a later attempt would find the transaction still claimed.
    ledger.release(transaction);
    if (!guard || !m_shown) co_return;
    switch (credit.outcome) {
    case StoreCredit::Outcome::credited:
        // Cleared on this outcome alone. After the other three the transaction stays held, which
        // protects the order from cancellation and lets a retry send it again.
        m_order.heldTransaction.reset();
        completePayment();
        break;
    case StoreCredit::Outcome::refused:
        showPaymentError(checkoutErrorMessage(texts(), credit.code, credit.message));
        break;
    case StoreCredit::Outcome::unverified:
        showPaymentError(texts().paymentVerificationFailed() + QStringLiteral(": ") + credit.status);
        break;
    case StoreCredit::Outcome::failed:
        showPaymentError(texts().appleIapFailed());
        break;
    }
}

}  // namespace qm
