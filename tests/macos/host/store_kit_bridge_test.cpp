/*
 * Calls the store channel from the app's end of a linked pair of messengers and checks what the
 * bridge on the host's end answers. The store behind it takes its products and purchase outcomes
 * from a JSON file in a temporary folder and its time from a virtual clock. The file is written
 * after the store is constructed, and a test may rewrite it later, so the store must pick up its
 * content no earlier than the calls. A table covers the single-call answers; the tests after it
 * follow a purchase over several calls.
 */
#include "host_fixture.h"
#include "method_contract.h"
#include "macos/host/store_kit_bridge.h"

#include <QRegularExpression>

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using Kind = MethodResult::Kind;

// The store channel over linked messengers, with a store scripted by a catalogue file.
class StoreKitBridgeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Each product stands for one purchase outcome. QMMON names none and is simply bought;
        // QMASK is approved 60000 ms of virtual time after the purchase.
        writeCatalogue(R"({"products": [
            {"id": "QMMON", "displayName": "Month", "description": "30 days", "displayPrice": "$4.99"},
            {"id": "QMCAN", "purchase": "userCancelled"},
            {"id": "QMUNV", "purchase": "unverified", "message": "bad signature"},
            {"id": "QMERR", "purchase": "error", "message": "Payment declined"},
            {"id": "QMASK", "purchase": "pending", "approveAfterMs": 60000}]})");
        toolkit::BinaryMessenger::link(hostEnd, appEnd);
        bridge.setup(hostEnd);
    }

    // Replaces the whole catalogue. It returns void because the ASSERT macros need that, and
    // `file` is flushed and closed on leaving, before the next call can read it.
    void writeCatalogue(const QByteArray& json) {
        QFile file(m_dir.filePath(QStringLiteral("catalogue.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    // Runs one call to its end without moving the clock, so a call that needs time to pass fails
    // here. The `missingHandler` result then only stands in for the absent answer, since reading
    // `value()` of an unfinished outcome is not an option.
    MethodResult answerOf(const QString& method, Value arguments = {}) {
        auto outcome = Shared<MethodResult>::run(channel.invokeMethod(method, std::move(arguments)));
        settle();
        EXPECT_TRUE(outcome.isDone());
        return outcome.isDone() ? outcome.value() : MethodResult::missingHandler();
    }

    static Value product(const char* id) { return Value::Map{{"productId", id}}; }

    // The order of these members matters: the store's initializer uses `m_dir` and `clock`, the
    // channel uses `appEnd`, and the bridge uses `store`. Destruction runs in reverse, so the
    // bridge goes before everything it was given.
    QTemporaryDir m_dir;
    VirtualClock clock;
    storekit::Store store{m_dir.filePath(QStringLiteral("catalogue.json")), m_dir.filePath(QStringLiteral("state/transactions.json")), clock};
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::MethodChannel channel{QStringLiteral("com.tarbeck.quillmoor/storekit"), appEnd};
    StoreKitBridge bridge{store};
};

// Code and message are compared for errors only and the value for successes only, so the other
// columns are fillers. An argument of the wrong type counts as missing: productId 5 and no
// arguments at all get the same INVALID_ARGS. An unknown product is a null success for
// `queryProduct` but PRODUCT_NOT_FOUND for `purchase`. Cancelled and pending purchases both answer
// null, so the app cannot tell them apart by the answer.
const MethodCase kStoreCases[] = {
    {"Available", "isAvailable", {}, Kind::Success, true, "", ""},
    {"QueryKnown", "queryProduct", Value::Map{{"productId", "QMMON"}}, Kind::Success,
     Value::Map{{"id", "QMMON"}, {"price", "$4.99"}, {"title", "Month"}, {"description", "30 days"}}, "", ""},
    {"QueryUnknown", "queryProduct", Value::Map{{"productId", "nope"}}, Kind::Success, {}, "", ""},
    {"ProductAvailable", "isProductAvailable", Value::Map{{"productId", "QMMON"}}, Kind::Success, true, "", ""},
    {"ProductUnavailable", "isProductAvailable", Value::Map{{"productId", "nope"}}, Kind::Success, false, "", ""},
    {"PurchaseWithANumber", "purchase", Value::Map{{"productId", 5}}, Kind::Error, {}, "INVALID_ARGS", "productId is required"},
    {"PurchaseWithoutArguments", "purchase", {}, Kind::Error, {}, "INVALID_ARGS", "productId is required"},
    {"QueryWithAText", "queryProduct", "QMMON", Kind::Error, {}, "INVALID_ARGS", "productId is required"},
    {"PurchaseUnknown", "purchase", Value::Map{{"productId", "QM nope"}}, Kind::Error, {}, "PRODUCT_NOT_FOUND", "Product not found: QM nope"},
    {"PurchaseCancelled", "purchase", Value::Map{{"productId", "QMCAN"}}, Kind::Success, {}, "", ""},
    {"PurchasePending", "purchase", Value::Map{{"productId", "QMASK"}}, Kind::Success, {}, "", ""},
    {"PurchaseUnverified", "purchase", Value::Map{{"productId", "QMUNV"}}, Kind::Error, {}, "VERIFICATION_FAILED",
     "Transaction verification failed: bad signature"},
    {"PurchaseFails", "purchase", Value::Map{{"productId", "QMERR"}}, Kind::Error, {}, "PURCHASE_ERROR", "Payment declined"},
    {"FinishWithoutId", "finishTransaction", Value::Map{}, Kind::Error, {}, "INVALID_ARGS", "transactionId is required"},
    {"FinishWithANumber", "finishTransaction", Value::Map{{"transactionId", 7}}, Kind::Error, {}, "INVALID_ARGS", "transactionId is required"},
    {"FinishUnknown", "finishTransaction", Value::Map{{"transactionId", "42"}}, Kind::Error, {}, "TRANSACTION_NOT_FOUND", "Transaction not found: 42"},
    {"NothingUnfinished", "unfinishedTransactions", {}, Kind::Success, Value::List{}, "", ""},
    {"Restore", "restore", {}, Kind::NotImplemented, {}, "", ""},
};

// Every row gets its own fixture and temporary folder, so NothingUnfinished cannot see a purchase
// made by another row.
class StoreContractTest : public StoreKitBridgeTest, public testing::WithParamInterface<MethodCase> {};

TEST_P(StoreContractTest, AnswersAsAgreed) {
    const MethodCase& c = GetParam();
    expectAgreedAnswer(answerOf(QString::fromUtf8(c.method), c.arguments), c);
}

INSTANTIATE_TEST_SUITE_P(Store, StoreContractTest, testing::ValuesIn(kStoreCases), [](const auto& info) { return std::string(info.param.name); });

// This catalogue lists no products, yet the last two calls answer QUERY_ERROR and PURCHASE_ERROR,
// not null and PRODUCT_NOT_FOUND: being out of reach takes precedence over an unknown product. The
// two yes-or-no questions answer false instead of an error.
TEST_F(StoreKitBridgeTest, StoreOutOfReachIsNotAvailable) {
    writeCatalogue(R"({"reachable": false})");
    EXPECT_EQ(answerOf(QStringLiteral("isAvailable")).value(), Value(false));
    EXPECT_EQ(answerOf(QStringLiteral("isProductAvailable"), product("QMMON")).value(), Value(false));
    EXPECT_EQ(answerOf(QStringLiteral("queryProduct"), product("QMMON")).error().code, QStringLiteral("QUERY_ERROR"));
    EXPECT_EQ(answerOf(QStringLiteral("purchase"), product("QMMON")).error().code, QStringLiteral("PURCHASE_ERROR"));
}

TEST_F(StoreKitBridgeTest, PurchaseStaysUnfinishedUntilAppFinishesIt) {
    const Value id = answerOf(QStringLiteral("purchase"), product("QMMON")).value();
    // Stops the test if the id is not a text, because the next line dereferences it.
    ASSERT_TRUE(id.string());
    // A positive decimal number without leading zeros, carried as text; `finishTransaction`
    // refuses the same id sent as a number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9][0-9]*$")).match(*id.string()).hasMatch());
    const Value unfinished = Value::List{Value::Map{{"transactionId", id}, {"productId", "QMMON"}}};
    EXPECT_EQ(answerOf(QStringLiteral("unfinishedTransactions")).value(), unfinished);

    EXPECT_EQ(answerOf(QStringLiteral("finishTransaction"), Value::Map{{"transactionId", id}}).value(), Value(true));
    EXPECT_EQ(answerOf(QStringLiteral("unfinishedTransactions")).value(), Value(Value::List{}));
}

// The pending answer carries no transaction id, so the app learns of the approval only by asking
// for unfinished transactions again.
TEST_F(StoreKitBridgeTest, PendingPurchaseApprovedLaterIsOfferedAsUnfinished) {
    EXPECT_TRUE(answerOf(QStringLiteral("purchase"), product("QMASK")).value().isNull());
    EXPECT_EQ(answerOf(QStringLiteral("unfinishedTransactions")).value(), Value(Value::List{}));
    // Exactly the 60000 ms of the catalogue: approval is due at the limit, not after it.
    clock.advance(60s);
    const Value unfinished = answerOf(QStringLiteral("unfinishedTransactions")).value();
    ASSERT_EQ(unfinished.list()->size(), 1u);
    EXPECT_EQ(unfinished.list()->front().value("productId"), Value("QMASK"));
    // An unverified purchase is never offered for crediting.
    answerOf(QStringLiteral("purchase"), product("QMUNV"));
    // The one entry is still QMASK: listing a transaction does not finish it, and the unverified
    // purchase added nothing.
    EXPECT_EQ(answerOf(QStringLiteral("unfinishedTransactions")).value().list()->size(), 1u);
}

}  // namespace
}  // namespace qm::test
