/*
 * Runs the sheet controller without widgets from opening to closing, and checks its state together
 * with the requests that reached the service. Answers come from the demo backend unless a test
 * puts its own handler on a route to delay, alter or fail them. Each test first waits for the
 * network with settle() and then moves virtual time where a timer or a delayed answer matters. The
 * end shows in closes: a JSON result after a payment, an empty entry after a cancel.
 */
#include "tests/app/commerce_payment/payment_fixture.h"

namespace qm::test {
namespace {

// Compared word for word with both the shown and the reported error, so it has to change along
// with the sheet's text.
const QString kCancelFailed = QStringLiteral("Could not cancel the pending order on the server. Please try again.");

class PaymentFlowTest : public PaymentFixture {};

TEST_F(PaymentFlowTest, CardPaymentSucceedsAndClosesOneSecondLaterWithTheResult) {
    open();
    ASSERT_EQ(sheet->state(), PaymentState::selectMethod);
    // The controller keeps every method of the order, balance included; leaving some out is the
    // business of the tiles in the view.
    EXPECT_EQ(sheet->paymentMethods(), (QStringList{"balance", "card", "alipay", "wechat_pay", "apple"}));
    payByCard();
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::success; })) << toString(sheet->state()).toStdString();
    const QString orderId = *sheet->orderId();
    EXPECT_TRUE(closes.empty());
    // settle() ran without a step, so no virtual time has passed since the success: 999 ms is just
    // short of the delay, and one more millisecond completes it.
    clock.advance(999ms);
    EXPECT_TRUE(closes.empty());
    clock.advance(1ms);
    ASSERT_EQ(closes.size(), 1u);
    ASSERT_TRUE(closes[0]);
    const Json& result = *closes[0];
    EXPECT_EQ(result["success"], true);
    EXPECT_EQ(result["order_id"], orderId.toStdString());
    EXPECT_TRUE(result["payment_id"].is_number_integer());
    EXPECT_EQ(result["payment_method"], "card");
    EXPECT_EQ(result["cashback_credited"], false);
    EXPECT_EQ((*orderOf(orderId))["status"], "completed");
    // Released with the sheet.
    EXPECT_TRUE(sheet->cardNumber().isEmpty());
    EXPECT_TRUE(sheet->cvc().isEmpty());
}

// The 1 s close after a success belongs to the sheet: closed another way or gone, it never fires.
TEST_F(PaymentFlowTest, CloseTimerDiesWithTheSheet) {
    // The second round's open() replaces the disposed sheet of the first. closes is not emptied in
    // between, so a late entry from either round would show.
    for (const bool destroyed : {false, true}) {
        open();
        payByCard();
        ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::success; }));
        if (destroyed) {
            sheet.reset();
        } else {
            sheet->dispose();
        }
        clock.advance(2s);
        EXPECT_TRUE(closes.empty()) << (destroyed ? "destroyed" : "disposed");
    }
}

TEST_F(PaymentFlowTest, CancelDuringOrderCreationWaitsAndCancelsThatOrder) {
    // The backend handles the order at once and only its answer is held for 3 s of virtual time,
    // so the order exists there while the sheet does not yet know its id.
    service.on({"POST", "/v1/order"}, [this](const RecordedRequest& request) { return backend->answer(request).after(3s); });
    open(monthlyPlan(), false);
    // No step here: moving the clock could release the answer before the cancel is made.
    ASSERT_TRUE(settle([this] { return requestCount("POST", QStringLiteral("/v1/order")) == 1; }));
    sheet->cancelPendingOrder();
    EXPECT_TRUE(sheet->isCancelling());
    // Twelve rounds of 250 ms let the held answer go; the sheet can then cancel the order by the
    // id it brings.
    ASSERT_TRUE(settle([this] { return !closes.empty(); }, 250ms));
    EXPECT_FALSE(closes[0]) << "closed without a result";
    ASSERT_EQ(account->orders.size(), 1u);
    EXPECT_EQ(account->orders[0]["status"], "cancelled");
    EXPECT_EQ(prefixCount("DELETE", QStringLiteral("/v1/order/")), 1u);
}

TEST_F(PaymentFlowTest, FirstFailedCancelShowsTheErrorAndTheSecondCloses) {
    // Every DELETE fails, so both cancels below meet the same refusal.
    service.onPrefix({"DELETE", "/v1/order/"}, [](const RecordedRequest&) { return FakeService::json(500, QStringLiteral("boom")); });
    open();
    sheet->cancelPendingOrder();
    ASSERT_TRUE(settle([this] { return !sheet->isCancelling(); }));
    EXPECT_EQ(sheet->state(), PaymentState::error);
    EXPECT_EQ(sheet->errorMessage(), kCancelFailed);
    EXPECT_EQ(reported, QStringList{kCancelFailed});
    EXPECT_TRUE(closes.empty());

    sheet->cancelPendingOrder();
    ASSERT_TRUE(settle([this] { return !closes.empty(); }));
    EXPECT_FALSE(closes[0]);
    // The second failure is not reported again, although the count of two DELETE requests shows
    // that the cancel was tried once more.
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(prefixCount("DELETE", QStringLiteral("/v1/order/")), 2u);
}

TEST_F(PaymentFlowTest, RetryAfterADeclinedCardCancelsTheOrderAndKeepsTheCardText) {
    open();
    const QString firstOrder = *sheet->orderId();
    payByCard(FakeCardProcessor::kDeclinedCard);
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::error; }));
    EXPECT_EQ(sheet->errorMessage(), FakeCardProcessor::kDeclinedMessage) << "the processor's own words";
    // The processor refused to make a token, so the backend was never asked for a payment.
    EXPECT_EQ(requestCount("POST", QStringLiteral("/v1/payment")), 0u);

    sheet->retryPayment();
    // The new id is awaited along with the state, because it is what shows that a second order
    // took the place of the cancelled one.
    ASSERT_TRUE(settle([this, firstOrder] { return sheet->state() == PaymentState::selectMethod && sheet->orderId() != firstOrder; }));
    EXPECT_EQ((*orderOf(firstOrder))["status"], "cancelled");
    EXPECT_FALSE(sheet->selectedMethod());
    EXPECT_EQ(sheet->cardNumber(), FakeCardProcessor::kDeclinedCard);
    EXPECT_EQ(sheet->expiry(), QStringLiteral("12/39"));
}

TEST_F(PaymentFlowTest, RefusedMethodClosesTheSheetForTheDialogAndKeepsTheOrder) {
    open();
    sheet->choosePaymentMethod(QStringLiteral("klarna"));
    sheet->createPayment();
    ASSERT_TRUE(settle([this] { return unavailable > 0; }));
    EXPECT_EQ(unavailable, 1);
    EXPECT_FALSE(sheet->isShown());
    // Without a DELETE the order stays pending.
    EXPECT_EQ(prefixCount("DELETE", QStringLiteral("/v1/order/")), 0u);
    EXPECT_EQ(account->orders[0]["status"], "pending");
}

TEST_F(PaymentFlowTest, OpeningSignedOutAsksToLogIn) {
    // SetUp has signed in already, so the token is taken away again before the sheet opens. The
    // error state ends the wait in open() as well.
    api->setToken(std::nullopt);
    open();
    EXPECT_EQ(sheet->state(), PaymentState::error);
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("Please login first to purchase packages"));
    EXPECT_EQ(requestCount("POST", QStringLiteral("/v1/order")), 0u);
}

struct PromoCase {
    const char* name;
    const char* code;
    const char* method;
    bool storeBuild;
    std::int64_t percent;
    bool cashback;
};

// At 100 percent the card and the store order both go straight to a payment request, and nothing
// is left to credit. With 20 percent on alipay the sheet has to poll for the payment, and cashback
// is due.
const PromoCase kPromoCases[] = {
    {"FullDiscountCardSkipsTheForm", "FREEPASS", "card", false, 100, false},
    {"FullDiscountStoreSkipsTheStore", "FREEPASS", "apple", true, 100, false},
    {"CashbackOnCheckoutAddress", "SPRING20", "alipay", false, 20, true},
};

class PromoTest : public PaymentFixture, public testing::WithParamInterface<PromoCase> {};

TEST_P(PromoTest, PromoDiscountDecidesTheRoadAndTheCashback) {
    const PromoCase& c = GetParam();
    // Set before open(), so the sheet meets the right kind of build from its start.
    storeBuild = c.storeBuild;
    open();
    sheet->setPromoText(QString::fromLatin1(c.code));
    sheet->applyPromoCode();
    ASSERT_TRUE(settle([this] { return !sheet->isApplyingPromo(); }));
    ASSERT_EQ(sheet->promoCode(), QString::fromLatin1(c.code));
    sheet->choosePaymentMethod(QString::fromLatin1(c.method));
    sheet->createPayment();
    EXPECT_NE(sheet->state(), PaymentState::cardInput);
    // A checkout address succeeds after three status checks, 15 s apart.
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::success; }, 500ms)) << toString(sheet->state()).toStdString();
    EXPECT_EQ(sheet->promoPercent(), c.percent);
    // settle() adds at most one step of 500 ms after the success, which is less than the closing
    // delay of 1 s; this advance completes it.
    clock.advance(1s);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ((*closes[0])["cashback_credited"], c.cashback);
    const auto payments = service.requestsTo({"POST", "/v1/payment"});
    // Even a free order sends exactly one payment request, and that request carries the promo
    // code.
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].json()["promo_code"], c.code);
    EXPECT_FALSE(payments[0].json().contains("token")) << "no card token, no store transaction";
    EXPECT_TRUE(service.requestsTo({"POST", "/v1/tokens", kProcessorHost}).empty());
    EXPECT_TRUE(storeSide->store.unfinishedTransactions().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Promo, PromoTest, testing::ValuesIn(kPromoCases), [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentFlowTest, PaymentAnswerDiscountReplacesTheAppliedPercent) {
    open();
    sheet->setPromoText(QStringLiteral("SPRING20"));
    sheet->applyPromoCode();
    ASSERT_TRUE(settle([this] { return !sheet->isApplyingPromo(); }));
    // Passes on the backend's real answer with one change: promo_discount becomes 100, against the
    // 20 percent applied before.
    service.on({"POST", "/v1/payment"}, [this](const RecordedRequest& request) {
        Answer answer = backend->answer(request);
        Json envelope = Json::parse(answer.body.toStdString());
        envelope["data"]["promo_discount"] = 100;
        answer.body = QByteArray::fromStdString(envelope.dump());
        return answer;
    });
    payByCard();
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::success; }));
    EXPECT_EQ(sheet->promoPercent(), 100);
    // The 20 percent would have earned cashback; the 100 from the answer takes it away.
    EXPECT_FALSE(sheet->cashbackCredited());
}

TEST_F(PaymentFlowTest, PromoFailuresShowInTheFieldAndApplyNothing) {
    open();
    sheet->setPromoText(QStringLiteral("ab12"));
    sheet->applyPromoCode();
    EXPECT_EQ(sheet->promoError(), QStringLiteral("Promo code must be 8 characters (A-Z, 0-9)."));
    // A badly formed code is turned down before any request is made.
    EXPECT_EQ(requestCount("POST", QStringLiteral("/v1/promo")), 0u);

    sheet->setPromoText(QStringLiteral(" nosuch12 "));
    sheet->applyPromoCode();
    // Checked at once, since the wait below would also end immediately if applying had never
    // begun.
    EXPECT_TRUE(sheet->isApplyingPromo());
    ASSERT_TRUE(settle([this] { return !sheet->isApplyingPromo(); }));
    // Blanks are trimmed and letters raised before the code is sent.
    EXPECT_EQ(service.requestsTo({"POST", "/v1/promo"}).at(0).json()["code"], "NOSUCH12");
    EXPECT_EQ(sheet->promoError(), QStringLiteral("This promo code isn't valid or is no longer available."));
    EXPECT_FALSE(sheet->promoCode());

    sheet->setPromoText(QStringLiteral("SPRING20"));
    sheet->applyPromoCode();
    ASSERT_TRUE(settle([this] { return !sheet->isApplyingPromo(); }));
    EXPECT_EQ(sheet->promoPercent(), 20);
    EXPECT_FALSE(sheet->promoError());
    sheet->removePromoCode();
    EXPECT_FALSE(sheet->promoCode());
    EXPECT_TRUE(sheet->promoText().isEmpty());
}

TEST_F(PaymentFlowTest, PromoAnswerAfterTheSheetClosedChangesNothing) {
    service.on({"POST", "/v1/promo"}, [this](const RecordedRequest& request) { return backend->answer(request).after(2s); });
    open();
    sheet->setPromoText(QStringLiteral("SPRING20"));
    sheet->applyPromoCode();
    // The request must have reached the service before the sheet is disposed; otherwise there
    // would be no late answer to ignore.
    ASSERT_TRUE(settle([this] { return requestCount("POST", QStringLiteral("/v1/promo")) == 1; }));
    sheet->dispose();
    clock.advance(2s);
    // Runs all 50 rounds, about 100 ms, to give the released answer time to arrive and do its harm
    // if it could.
    settle([] { return false; }, 0ms, 50);
    EXPECT_FALSE(sheet->promoCode());
    EXPECT_TRUE(sheet->isApplyingPromo()) << "left as it was";
}

}  // namespace
}  // namespace qm::test
