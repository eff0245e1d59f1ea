#include "app/commerce/payment_answers.h"
#include "app/commerce/payment_step_views.h"
#include "app/commerce/store_credit.h"
#include "app/commerce/store_purchases.h"
#include "common/log.h"
#include "tests/app/commerce_payment/payment_fixture.h"

namespace qm::test {
namespace {

Handler statusAnswer(const char* status, Millis delay = 0ms) {
    return [status, delay](const RecordedRequest& request) {
        const QString id = request.path.section(QLatin1Char('/'), -1);
        return FakeService::json(0, QStringLiteral("ok"), Json{{"id", id.toLongLong()}, {"status", status}}).after(delay);
    };
}

class PaymentCallsTest : public PaymentFixture {
protected:
    // Pays the open order by a checkout address; the sheet then shows the QR code and polls.
    void payByCheckoutAddress() {
        sheet->choosePaymentMethod(QStringLiteral("wechat_pay"));
        sheet->createPayment();
        ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::qrCode; }));
        EXPECT_EQ(sheet->redirectUrl(), QStringLiteral("https://pay.demo.test/checkout/") + *sheet->orderId());
    }

    std::size_t statusChecks() const { return prefixCount("PUT", QStringLiteral("/v1/confirm/payment/")); }
};

TEST_F(PaymentCallsTest, CountdownRunsEverySecondAndTheCheckLimitEndsAfterFifteenMinutes) {
    service.onPrefix({"PUT", "/v1/confirm/payment/"}, statusAnswer("pending"));
    open();
    payByCheckoutAddress();
    EXPECT_EQ(sheet->countdownSeconds(), 15);
    for (int second = 14; second >= 1; --second) {
        clock.advance(1s);
        EXPECT_EQ(sheet->countdownSeconds(), second);
    }
    settle([] { return false; }, 0ms, 20);
    EXPECT_EQ(statusChecks(), 0u) << "the first check comes 15 s after polling started";
    log::Capture capture;
    const auto answered = [&] { return capture.lines().filter(QStringLiteral("checkPaymentStatus response")).size(); };
    for (int check = 1; check <= 59; ++check) {
        clock.advance(check == 1 ? 1s : 15s);
        // Each answer lands before the next check falls due.
        ASSERT_TRUE(settle([&] { return answered() == check; })) << "check " << check;
        EXPECT_EQ(sheet->pollCount(), check);
        EXPECT_EQ(sheet->state(), PaymentState::qrCode);
    }
    EXPECT_EQ(statusChecks(), 59u);
    clock.advance(15s);
    EXPECT_EQ(sheet->state(), PaymentState::error);
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("Payment verification timed out. Please check your order status."));
    EXPECT_FALSE(sheet->isPolling());
    settle([] { return false; }, 0ms, 20);
    EXPECT_EQ(statusChecks(), 59u) << "the 60th due check sends nothing";
}

TEST_F(PaymentCallsTest, OneCheckAtATimeAndOverlappingSuccessConfirmsOnce) {
    // Every check answers "succeeded" 20 s late: the check due meanwhile is skipped.
    service.onPrefix({"PUT", "/v1/confirm/payment/"}, statusAnswer("succeeded", 20s));
    open();
    payByCheckoutAddress();
    const QString orderId = *sheet->orderId();
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::success; }, 500ms));
    EXPECT_EQ(statusChecks(), 1u);
    EXPECT_EQ(requestCount("PUT", QStringLiteral("/v1/confirm/order/") + orderId), 1u);
    clock.advance(30s);
    settle([] { return false; }, 0ms, 20);
    EXPECT_EQ(statusChecks(), 1u);
    EXPECT_EQ(requestCount("PUT", QStringLiteral("/v1/confirm/order/") + orderId), 1u);
    EXPECT_EQ(closes.size(), 1u) << "closed once, with its result";
}

TEST_F(PaymentCallsTest, DeclinedStatusEndsPollingAndPendingKeepsIt) {
    service.onPrefix({"PUT", "/v1/confirm/payment/"}, inSequence({FakeService::json(0, QStringLiteral("ok"), Json{{"status", "pending"}}),
                                                                  FakeService::json(0, QStringLiteral("ok"), Json{{"status", "canceled"}})}));
    open();
    payByCheckoutAddress();
    clock.advance(15s);
    ASSERT_TRUE(settle([this] { return statusChecks() == 1; }));
    settle([] { return false; }, 0ms, 10);
    EXPECT_EQ(sheet->state(), PaymentState::qrCode) << "a pending payment is checked again";
    clock.advance(15s);
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::error; }));
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("Payment was declined"));
    EXPECT_FALSE(sheet->isPolling());
}

// Both final statuses of a status check: a paid order, confirmed once and never cancelled.
class FinalStatusTest : public PaymentCallsTest, public testing::WithParamInterface<const char*> {};

TEST_P(FinalStatusTest, CheckEndsInSuccessEvenWhenCancelWasPressedWhileItRan) {
    service.onPrefix({"PUT", "/v1/confirm/payment/"}, statusAnswer(GetParam(), 5s));
    open();
    payByCheckoutAddress();
    const QString orderId = *sheet->orderId();
    const qint64 paymentId = *sheet->paymentId();
    clock.advance(15s);
    ASSERT_TRUE(settle([this] { return statusChecks() == 1; }));
    sheet->cancelPendingOrder();
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::success; }, 500ms));
    EXPECT_FALSE(sheet->isPolling());
    EXPECT_EQ(requestCount("PUT", QStringLiteral("/v1/confirm/order/") + orderId), 1u);
    clock.advance(1s);
    ASSERT_EQ(closes.size(), 1u);
    ASSERT_TRUE(closes[0]) << "the payment's result, not the cancellation";
    EXPECT_EQ(*closes[0], (Json{{"success", true}, {"order_id", orderId.toStdString()}, {"payment_id", paymentId},
                                {"payment_method", "wechat_pay"}, {"cashback_credited", false}}));
    // Well past the check limit: nothing more is asked and the paid order stays.
    clock.advance(16min);
    settle([] { return false; }, 0ms, 20);
    EXPECT_EQ(statusChecks(), 1u);
    EXPECT_EQ(prefixCount("DELETE", QStringLiteral("/v1/order/")), 0u) << "a paid order is never cancelled";
    EXPECT_EQ(closes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Statuses, FinalStatusTest, testing::Values("succeeded", "completed"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(PaymentCallsTest, NothingIsPaidWhileTheOrderIsBeingCancelled) {
    service.onPrefix({"DELETE", "/v1/order/"}, [this](const RecordedRequest& request) { return backend->answer(request).after(5s); });
    open();
    sheet->choosePaymentMethod(QStringLiteral("alipay"));
    sheet->cancelPendingOrder();
    ASSERT_TRUE(settle([this] { return prefixCount("DELETE", QStringLiteral("/v1/order/")) == 1; }));
    sheet->createPayment();
    clock.advance(5s);
    ASSERT_TRUE(settle([this] { return !closes.empty(); }));
    EXPECT_FALSE(closes[0]);
    EXPECT_EQ(requestCount("POST", QStringLiteral("/v1/payment")), 0u);
}

struct AddressCase {
    const char* name;
    const char* address;
    bool shownAsCode;
};
void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.address; }

const AddressCase kAddressCases[] = {
    {"Https", "https://pay.demo.test/checkout/9", true},
    {"HttpsInCapitals", "HTTPS://PAY.demo.test/checkout/9", true},
    {"Http", "http://pay.demo.test/checkout/9", false},
    {"Script", "javascript:alert(1)", false},
    {"File", "file:///etc/passwd", false},
    {"Data", "data:text/html,<b>pay</b>", false},
    {"HttpsWithoutHost", "https:///checkout/9", false},
    {"NoScheme", "pay.demo.test/checkout/9", false},
};

class CheckoutAddressTest : public PaymentCallsTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(CheckoutAddressTest, OnlyAnHttpsPageBecomesAQrCode) {
    const AddressCase& c = GetParam();
    service.on({"POST", "/v1/payment"}, FakeService::json(0, QStringLiteral("ok"), Json{{"id", 7}, {"status", "pending"}, {"redirect_url", c.address}}));
    service.onPrefix({"PUT", "/v1/confirm/payment/"}, statusAnswer("pending"));
    open();
    sheet->choosePaymentMethod(QStringLiteral("wechat_pay"));
    sheet->createPayment();
    ASSERT_TRUE(settle([this] { return sheet->state() != PaymentState::processing; }));
    if (c.shownAsCode) {
        EXPECT_EQ(sheet->state(), PaymentState::qrCode);
        EXPECT_TRUE(sheet->isPolling());
        return;
    }
    EXPECT_EQ(sheet->state(), PaymentState::error);
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("We couldn't complete this payment. Please try again or choose another payment method."));
    EXPECT_FALSE(sheet->isPolling());
    clock.advance(15s);
    settle([] { return false; }, 0ms, 20);
    EXPECT_EQ(statusChecks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Addresses, CheckoutAddressTest, testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentCallsTest, QrPaymentCreditsTheCashbackTheSheetStates) {
    // 20 % of A$89.99 is 1799.8 cents: the sheet promises A$18.00.
    const Json yearly{{"id", 2}, {"name", "Yearly"}, {"price", 8999}, {"apple_sku", "QM_YEA"}, {"period", 365}, {"quantity", 1}};
    open(yearly, true, 8999);
    sheet->setPromoText(QStringLiteral("SPRING20"));
    sheet->applyPromoCode();
    ASSERT_TRUE(settle([this] { return sheet->promoCode().has_value(); }));
    payByCheckoutAddress();
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::success; }, 1s));
    const auto cashback = std::find_if(account->transactions.begin(), account->transactions.end(),
                                       [](const Json& t) { return t["reason"] == "promo_cashback"; });
    ASSERT_NE(cashback, account->transactions.end());
    EXPECT_EQ((*cashback)["amount"], cashbackCents(8999, 20));
    EXPECT_EQ((*cashback)["amount"], 1800);
}

TEST_F(PaymentCallsTest, StorePurchaseIsCreditedThenFinished) {
    storeBuild = true;
    open();
    sheet->choosePaymentMethod(QStringLiteral("apple"));
    sheet->createPayment();
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::success; }));
    const auto payments = service.requestsTo({"POST", "/v1/payment"});
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].json()["method"], "apple");
    EXPECT_FALSE(payments[0].json()["token"].get<std::string>().empty());
    EXPECT_TRUE(storeSide->store.unfinishedTransactions().isEmpty()) << "finished once credited";
    EXPECT_FALSE(store->contains(StorePurchaseLedger::kKey));
    clock.advance(1s);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_TRUE((*closes[0])["payment_id"].is_null());
    EXPECT_EQ((*closes[0])["payment_method"], "apple");
}

TEST_F(PaymentCallsTest, StorePurchaseWhosePaymentFailsStaysUnfinishedKeepsItsOrderAndIsCreditedAtTheNextStart) {
    storeBuild = true;
    service.on({"POST", "/v1/payment"}, FakeService::json(500, QStringLiteral("InternalServerError: database down")));
    open();
    const QString orderId = *sheet->orderId();
    sheet->choosePaymentMethod(QStringLiteral("apple"));
    sheet->createPayment();
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::error; }));
    ASSERT_EQ(storeSide->store.unfinishedTransactions().size(), 1);
    const QString transaction = QString::number(storeSide->store.unfinishedTransactions()[0].transaction.id);

    // "Try Again" sends the same transaction again, never buys again.
    sheet->retryPayment();
    ASSERT_TRUE(settle([this] { return requestCount("POST", QStringLiteral("/v1/payment")) == 2 && sheet->state() == PaymentState::error; }));
    EXPECT_EQ(service.requestsTo({"POST", "/v1/payment"})[1].json()["token"], transaction.toStdString());
    EXPECT_EQ(storeSide->store.unfinishedTransactions().size(), 1);

    sheet->cancelPendingOrder();
    ASSERT_TRUE(settle([this] { return !closes.empty(); }));
    EXPECT_FALSE(closes[0]);
    EXPECT_EQ(reported, QStringList{QStringLiteral("Payment verification timed out. Please check your order status.")});
    EXPECT_EQ(prefixCount("DELETE", QStringLiteral("/v1/order/")), 0u);
    EXPECT_EQ((*orderOf(orderId))["status"], "pending");

    // The next start: a new store channel over the same files, the service well again.
    sheet.reset();
    storeSide.reset();
    service.on({"POST", "/v1/payment"}, [this](const RecordedRequest& request) { return backend->answer(request); });
    storeSide = std::make_unique<StoreSide>(dir.path(), clock, [this] { return storeBuild; });
    StorePurchaseLedger restarted(*store);
    const int credited = drive(resendUnfinishedStoreTransactions({*transport, *storeSide->iap, restarted}, provider.get()));
    EXPECT_EQ(credited, 1);
    EXPECT_TRUE(storeSide->store.unfinishedTransactions().isEmpty());
    EXPECT_EQ((*orderOf(orderId))["status"], "completed");
    EXPECT_EQ(service.requestsTo({"POST", "/v1/payment"}).back().json()["id"], orderId.toStdString());
    EXPECT_EQ(account->orders.size(), 1u) << "credited to its own order";
    EXPECT_FALSE(restarted.find(transaction));
}

TEST_F(PaymentCallsTest, UnfinishedPurchaseIsSentAgainOnceTheAppHasASignIn) {
    storeBuild = true;
    // Bought in an earlier run whose crediting never reached the service.
    const QString transaction = *drive(storeSide->iap->purchase(QStringLiteral("QM_MON")));
    ASSERT_FALSE(transaction.isEmpty());
    StorePurchases purchases(std::make_unique<AppleIAP>(storeSide->appEnd, [this] { return storeBuild; }), *transport, *ledger);
    purchases.follow(*provider);
    drive(provider->refreshMembership());
    ASSERT_TRUE(settle([this] { return storeSide->store.unfinishedTransactions().isEmpty(); }));
    EXPECT_EQ(service.requestsTo({"POST", "/v1/payment"}).at(0).json()["token"], transaction.toStdString());
    // Later notices of the same sign-in send nothing more.
    drive(provider->refreshMembership());
    settle([] { return false; }, 0ms, 20);
    EXPECT_EQ(service.requestsTo({"POST", "/v1/payment"}).size(), 1u);
}

TEST_F(PaymentCallsTest, UnfinishedTransactionWithoutARecordIsCreditedToANewOrderOfItsPlan) {
    storeBuild = true;
    // The shop buys "Monthly" under the identifier of its own table, not the service's.
    const QString transaction = *drive(storeSide->iap->purchase(QStringLiteral("VORNKASTELUMBRIDARGANSELQLMON")));
    EXPECT_EQ(drive(resendUnfinishedStoreTransactions({*transport, *storeSide->iap, *ledger}, provider.get())), 1);
    ASSERT_EQ(account->orders.size(), 1u);
    EXPECT_EQ(account->orders[0]["product_id"], "1");
    EXPECT_EQ(account->orders[0]["status"], "completed");
    EXPECT_TRUE(storeSide->store.unfinishedTransactions().isEmpty());
    // Outside the store build nothing is asked of the store.
    storeBuild = false;
    EXPECT_EQ(drive(resendUnfinishedStoreTransactions({*transport, *storeSide->iap, *ledger}, provider.get())), 0);
    EXPECT_FALSE(transaction.isEmpty());
}

TEST_F(PaymentCallsTest, StoreCancelLeavesTheOrderOpenAndOutsideTheStoreBuildNothingIsAsked) {
    storeBuild = true;
    QFile catalogue(dir.filePath(QStringLiteral("catalogue.json")));
    ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate));
    catalogue.write(R"({"products": [{"id": "QM_MON", "purchase": "userCancelled"}]})");
    catalogue.close();
    open();
    sheet->choosePaymentMethod(QStringLiteral("apple"));
    sheet->createPayment();
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::error; }));
    EXPECT_EQ(sheet->errorMessage(), QStringLiteral("Purchase was cancelled or failed"));
    EXPECT_EQ(account->orders[0]["status"], "pending");

    storeBuild = false;
    EXPECT_FALSE(drive(storeSide->iap->initialize()));
    EXPECT_FALSE(drive(storeSide->iap->purchase(QStringLiteral("QM_MON"))));
}

// ---- the card processor ----

TEST_F(PaymentCallsTest, CardDataKeyAndTokenNeverReachALog) {
    log::Capture capture;
    open();
    payByCard(QStringLiteral("4242 4242 4242 4242"), QStringLiteral("739"));
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::success; }));
    clock.advance(1s);

    const auto tokens = service.requestsTo({"POST", "/v1/tokens", kProcessorHost});
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].header("Authorization"), "Bearer pk_test_quillmoor_demo");
    EXPECT_TRUE(tokens[0].header("X-Room-Id").isEmpty());
    EXPECT_EQ(tokens[0].body, "card%5Bnumber%5D=4242424242424242&card%5Bexp_month%5D=12&card%5Bexp_year%5D=2039&card%5Bcvc%5D=739");
    const QString token = processor->issuedTokens().at(0);
    EXPECT_EQ(service.requestsTo({"POST", "/v1/payment"}).at(0).json()["token"], token.toStdString());

    const QStringList secrets{QStringLiteral("4242424242424242"), QStringLiteral("4242 4242 4242 4242"), QStringLiteral("739"),
                              QStringLiteral("pk_test_quillmoor_demo"), QString::fromStdString(DemoBackend::demoProcessorKey()), token};
    ASSERT_FALSE(capture.lines().isEmpty());
    for (const QString& line : capture.lines()) {
        for (const QString& secret : secrets) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
    EXPECT_TRUE(capture.lines().contains(QStringLiteral("[Payment] createStripeToken: submitting card to Stripe")));
}

struct ProcessorCase {
    const char* name;
    Answer answer;
    Millis wait;
    const char* expected;
};

const ProcessorCase kProcessorCases[] = {
    {"Slow", Answer{.body = R"({"id":"tok_late"})"}.after(40s), 30s, "Failed to process card: Request timeout"},
    {"Dropped", Answer::dropped(), 0ms, nullptr},
    {"NotJson", Answer{.status = 500, .body = "<html>"}, 0ms, nullptr},
    {"StatusWithoutMessage", Answer{.status = 402, .body = "{}"}, 0ms, "Failed to process card"},
    {"RedirectNotFollowed", Answer{.status = 302, .body = "{}", .headers = {{"Location", "https://elsewhere.test/v1/tokens"}}}, 0ms,
     "Failed to process card"},
};

class ProcessorTest : public PaymentFixture, public testing::WithParamInterface<ProcessorCase> {};

TEST_P(ProcessorTest, FailuresEndInTheErrorStepWithoutAPayment) {
    const ProcessorCase& c = GetParam();
    processor->script({c.answer, c.answer, c.answer, c.answer});
    open();
    payByCard();
    ASSERT_TRUE(settle([this] { return requestCount("POST", QStringLiteral("/v1/tokens")) >= 1; }));
    clock.advance(c.wait);
    ASSERT_TRUE(settle([this] { return sheet->state() == PaymentState::error; }));
    if (c.expected) {
        EXPECT_EQ(sheet->errorMessage(), QString::fromUtf8(c.expected));
    } else {
        EXPECT_TRUE(sheet->errorMessage()->startsWith(QStringLiteral("Failed to process card: "))) << sheet->errorMessage()->toStdString();
    }
    EXPECT_EQ(requestCount("POST", QStringLiteral("/v1/payment")), 0u);
    EXPECT_TRUE(service.unexpectedRequests().empty()) << "no redirect was followed";
}

INSTANTIATE_TEST_SUITE_P(Processor, ProcessorTest, testing::ValuesIn(kProcessorCases), [](const auto& info) { return std::string(info.param.name); });

TEST(CardTokenClient, RefusesAnAddressThatIsNotHttps) {
    CardTokenClient client(QStringLiteral("http://cards.processor.test"));
    const auto answer = QCoro::waitFor(client.createToken(QStringLiteral("pk_x"), CardDetails{}));
    EXPECT_FALSE(answer);
}

TEST(StoreProducts, NameThePlanTheShopSellsUnderThem) {
    const Json plans = Json::array({{{"id", 1}, {"name", "Monthly"}, {"apple_sku", "QM_MON"}},
                                    {{"id", "2"}, {"name", "monthly"}, {"apple_sku", "QM_MON2"}},
                                    {{"id", 3}, {"name", "Yearly"}, {"apple_sku", 4242}},
                                    {{"id", 4}, {"name", "Promo"}, {"apple_sku", "VORNKASTELUMBRIDARGANSELQLDAY"}},
                                    {{"id", 5}, {"name", "Daily"}}});
    const std::pair<const char*, std::optional<QString>> rows[] = {
        {"VORNKASTELUMBRIDARGANSELQLMON", QStringLiteral("1")},  // the table's, first match
        {"QM_MON2", QStringLiteral("2")},                        // the service's own
        {"QM_MON", QStringLiteral("1")},
        {"4242", QStringLiteral("3")},
        {"VORNKASTELUMBRIDARGANSELQLDAY", QStringLiteral("5")},  // the table before the service's
        {"VORNKASTELUMBRIDARGANSELQLYEA", std::nullopt},         // "Yearly" is no name of the table
        {"", std::nullopt},
    };
    for (const auto& [product, plan] : rows) EXPECT_EQ(planSellingStoreProduct(plans, QString::fromLatin1(product)), plan) << product;
    EXPECT_EQ(planSellingStoreProduct(Json::object(), QStringLiteral("QM_MON")), std::nullopt);
}

TEST(CardProcessorKey, DecodesAndPrefixes) {
    EXPECT_EQ(*decodeCardProcessorKey(QString::fromLatin1(QByteArray("pk_live_abc").toBase64())), QStringLiteral("pk_live_abc"));
    EXPECT_EQ(*decodeCardProcessorKey(QString::fromLatin1(QByteArray("test_abc").toBase64())), QStringLiteral("pk_test_abc"));
    EXPECT_FALSE(decodeCardProcessorKey(QStringLiteral("pk_test_abc")));
    EXPECT_FALSE(decodeCardProcessorKey(QString::fromLatin1(QByteArray("pk_a\r\nX-Evil: 1").toBase64())));
}

}  // namespace
}  // namespace qm::test
