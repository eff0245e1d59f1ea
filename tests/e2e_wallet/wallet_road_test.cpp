/*
 * Drives the app's interface through one long journey: cancel a pending order, then withdraw the
 * available balance. Each step presses or types through the driver, then polls either the
 * backend's account record or the rows on screen until the effect shows. The steps build on one
 * another, so a failed ASSERT ends the journey, while a failed EXPECT, as on the screenshots, lets
 * it go on. The recorded requests are checked too, so the test covers what was sent as well as
 * what was shown.
 */
#include "tests/e2e/app_road_fixture.h"

namespace qm::test {
namespace {

// The narrow window of the default screen: its tabs are painted in the bottom bar.
class WalletRoadTest : public AppRoadFixture {
protected:
    void SetUp() override {
        AppRoadFixture::SetUp();
        silenceNotices();
        // The guest of the first start holds a balance and three orders, as in the local demo.
        backend.setSampleWallets(true);
    }
};

// Gives an id as plain text whether the JSON holds a string or a number. A string is taken
// directly because dump() would keep its quotes; the number 42 becomes "42".
QString idOf(const nlohmann::ordered_json& map) {
    return map["id"].is_string() ? QString::fromStdString(map["id"].get<std::string>())
                                 : QString::fromStdString(map["id"].dump());
}

TEST_F(WalletRoadTest, CancelThePendingOrderThenWithdrawTheBalanceToAnAustralianBank) {
    startDriven();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.firstGuest() != nullptr; }, kRoadTimeoutMs)) << log.toStdString();
    // A reference, not a copy: the polls below see the changes that the backend makes to this
    // account.
    DemoBackend::Account& account = *backend.firstGuest();
    // Computed before anything is withdrawn, since it is compared with the amount of the new
    // transaction at the end.
    const std::int64_t available = account.balance - account.held;
    ASSERT_GT(available, 0);
    ASSERT_FALSE(driver.exists(QStringLiteral("tab-button-2"))) << "the road runs in the narrow window";

    ASSERT_TRUE(pressTab(2)) << driver.lastError().toStdString() << log.toStdString();
    ASSERT_TRUE(press("profile-orders-entry")) << driver.lastError().toStdString();
    const QString orders = QStringLiteral("orders-list");
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.rowCount(orders) == 3; }, 20'000)) << driver.rowCount(orders);
    QString pending;
    for (const auto& order : account.orders)
        if (order["status"] == "pending") pending = idOf(order);
    ASSERT_FALSE(pending.isEmpty());
    // The row is looked up by the order's id, so the test doesn't depend on the order in which the
    // list shows its rows.
    const int pendingRow = driver.rowWith(orders, pending);
    ASSERT_GE(pendingRow, 0);
    ASSERT_TRUE(press(UiDriverClient::rowKey(orders, pendingRow))) << driver.lastError().toStdString();
    ASSERT_TRUE(driver.waitFor(QStringLiteral("order-cancel")));
    QTest::qWait(800);  // the sheet has risen
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_order_details.png")));
    ASSERT_TRUE(press("order-cancel")) << driver.lastError().toStdString();
    // The order is searched for again by id at each poll, and the wait ends only when the backend
    // itself holds the cancelled status.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& order : account.orders)
            if (idOf(order) == pending) return order["status"] == "cancelled";
        return false;
    }, 20'000));
    // Exactly one DELETE must have gone out; a repeated cancel would make this 2.
    EXPECT_EQ(service.requestsTo({"DELETE", QStringLiteral("/v1/order/") + pending}).size(), 1u);
    QTest::qWait(800);  // the sheet has gone and the message shows
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_orders.png")));

    ASSERT_TRUE(press("orders-back"));
    ASSERT_TRUE(press("profile-wallet-entry")) << driver.lastError().toStdString();
    // The page redraws once its figures and transactions have loaded; the person waits for them.
    const int listed = int(account.transactions.size());
    const QString transactions = QStringLiteral("wallet-transactions");
    // The count must settle at the old number first, or the later wait for one more row would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.rowCount(transactions) == listed; }, 20'000))
        << driver.rowCount(transactions);
    ASSERT_TRUE(press("wallet-withdraw")) << driver.lastError().toStdString();
    ASSERT_TRUE(driver.waitFor(QStringLiteral("withdrawal-name"))) << driver.lastError().toStdString();
    const std::pair<const char*, const char*> typed[] = {
        {"withdrawal-name", "Ada Lovelace"}, {"withdrawal-account1", "062000"}, {"withdrawal-account2", "12345678"},
        {"withdrawal-address", "1 George St"}, {"withdrawal-city", "Sydney"}, {"withdrawal-postal1", "NSW"},
        {"withdrawal-postal2", "2000"}};
    // Each field is asserted by its key, so a failure names the field that could not be filled.
    for (const auto& [key, text] : typed) {
        ASSERT_TRUE(driver.type(QString::fromLatin1(key), QString::fromLatin1(text))) << key;
    }
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_withdrawal_form.png")));
    ASSERT_TRUE(press("withdrawal-submit"));
    // The whole available balance goes; what still clears stays in the wallet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return account.balance == account.held; }, 20'000)) << log.toStdString();
    EXPECT_EQ(account.transactions.back()["reason"], "withdrawal");
    // With a balance of 100 and 30 held, for example, the withdrawal must be 70 and the balance
    // left 30.
    EXPECT_EQ(account.transactions.back()["amount"], available);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.rowCount(transactions) == listed + 1; }, 20'000))
        << "the reload lists the withdrawal";
    EXPECT_GE(driver.rowWith(transactions, QStringLiteral("Withdraw")), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !driver.exists(QStringLiteral("withdrawal-name")); }, 5'000)) << "the form closed";
    const auto request = service.requestsTo({"PUT", "/v1/wallet"});
    ASSERT_EQ(request.size(), 1u);
    // The two account fields travel as one string, joined by a space in the order they were typed.
    EXPECT_EQ(request.front().json()["account"], "062000 12345678");
    EXPECT_EQ(request.front().json()["target_currency"], "AUD");
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_wallet.png")));
}

}  // namespace
}  // namespace qm::test
