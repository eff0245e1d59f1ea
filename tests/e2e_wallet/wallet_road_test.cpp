#include "tests/e2e/app_road_fixture.h"

namespace qm::test {
namespace {

using WalletRoadTest = AppRoadFixture;

QString idOf(const nlohmann::ordered_json& map) {
    return map["id"].is_string() ? QString::fromStdString(map["id"].get<std::string>())
                                 : QString::fromStdString(map["id"].dump());
}

TEST_F(WalletRoadTest, CancelThePendingOrderThenWithdrawTheBalanceToAnAustralianBank) {
    startDriven();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.firstGuest() != nullptr; }, kRoadTimeoutMs)) << log.toStdString();
    DemoBackend::Account& account = *backend.firstGuest();
    backend.addSampleWallet(account);
    ASSERT_TRUE(driver.waitFor(QStringLiteral("tab-button-2"))) << log.toStdString();

    ASSERT_TRUE(driver.click(QStringLiteral("tab-button-2")));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("profile-orders-entry"))) << driver.lastError().toStdString();
    ASSERT_TRUE(driver.click(QStringLiteral("profile-orders-entry")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.count(QStringLiteral("order-card-")) == 3; }, 20'000))
        << driver.count(QStringLiteral("order-card-"));
    QString pending;
    for (const auto& order : account.orders)
        if (order["status"] == "pending") pending = idOf(order);
    ASSERT_TRUE(driver.click(QStringLiteral("order-card-") + pending));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("order-cancel")));
    ASSERT_TRUE(driver.click(QStringLiteral("order-cancel")));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& order : account.orders)
            if (idOf(order) == pending) return order["status"] == "cancelled";
        return false;
    }, 20'000));
    EXPECT_EQ(service.requestsTo({"DELETE", QStringLiteral("/v1/order/") + pending}).size(), 1u);

    ASSERT_TRUE(driver.click(QStringLiteral("orders-back")));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("profile-wallet-entry")));
    ASSERT_TRUE(driver.click(QStringLiteral("profile-wallet-entry")));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("wallet-withdraw")));
    ASSERT_TRUE(driver.click(QStringLiteral("wallet-withdraw")));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("withdrawal-name"))) << driver.lastError().toStdString();
    const std::pair<const char*, const char*> typed[] = {
        {"withdrawal-name", "Ada Lovelace"}, {"withdrawal-account1", "062000"}, {"withdrawal-account2", "12345678"},
        {"withdrawal-address", "1 George St"}, {"withdrawal-city", "Sydney"}, {"withdrawal-postal1", "NSW"},
        {"withdrawal-postal2", "2000"}};
    for (const auto& [key, text] : typed) {
        ASSERT_TRUE(driver.type(QString::fromLatin1(key), QString::fromLatin1(text))) << key;
    }
    ASSERT_TRUE(driver.click(QStringLiteral("withdrawal-submit")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return account.balance == 0; }, 20'000)) << log.toStdString();
    const QString withdrawal = QStringLiteral("wallet-transaction-") + idOf(account.transactions.back());
    ASSERT_TRUE(driver.waitFor(withdrawal)) << "the reload lists the withdrawal";
    EXPECT_FALSE(driver.exists(QStringLiteral("withdrawal-name"))) << "the form closed";
    const auto request = service.requestsTo({"PUT", "/v1/wallet"});
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request.front().json()["account"], "062000 12345678");
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_wallet.png")));
}

}  // namespace
}  // namespace qm::test
