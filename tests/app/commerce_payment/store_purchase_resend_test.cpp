// A store purchase whose crediting an earlier run never finished is sent again by the app
// itself: once the app root has a sign-in, and whenever the shop opens.
#include "app/commerce/store_purchases.h"
#include "tests/app/commerce_payment/payment_fixture.h"
#include "tests/app/commerce_shop/shop_fixture.h"
#include "tests/app/shell/app_root_fixture.h"

namespace qm::test {
namespace {

// Writes the store's catalogue and buys the monthly plan in it, leaving the transaction
// unfinished as a run that stopped before the service answered would.
QString buyUncredited(const QString& folder, storekit::Store& store, toolkit::BinaryMessenger& app) {
    AppleIAP iap(app, [] { return true; });
    const auto transaction = QCoro::waitFor(iap.purchase(QStringLiteral("QM_MON")));
    EXPECT_EQ(store.unfinishedTransactions().size(), 1) << folder.toStdString();
    return transaction.value_or(QString());
}

void writeCatalogue(const QString& folder) {
    QFile catalogue(folder + QStringLiteral("/catalogue.json"));
    ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
    catalogue.write(R"({"products": [{"id": "QM_MON", "displayName": "Monthly", "displayPrice": "$9.99"}]})");
}

class ShopResendTest : public ShopFixture {
protected:
    void TearDown() override {
        StorePurchases::install(nullptr);
        storeSide.reset();
        ShopFixture::TearDown();
    }
    std::unique_ptr<StoreSide> storeSide;
    std::unique_ptr<StorePurchaseLedger> ledger;
};

TEST_F(ShopResendTest, OpeningTheShopCreditsAnUnfinishedPurchase) {
    directBuild = false;
    signedIn();
    writeCatalogue(dir.path());
    storeSide = std::make_unique<StoreSide>(dir.path(), clock, [] { return true; });
    const QString transaction = buyUncredited(dir.path(), storeSide->store, storeSide->appEnd);
    ASSERT_FALSE(transaction.isEmpty());
    // Installed as the app root installs it, but following no provider: only the shop sends.
    ledger = std::make_unique<StorePurchaseLedger>(*store);
    StorePurchases::install(
        std::make_unique<StorePurchases>(std::make_unique<AppleIAP>(storeSide->appEnd, [] { return true; }), *transport, *ledger));
    openShop();
    ASSERT_TRUE(waitUntil([this] { return storeSide->store.unfinishedTransactions().isEmpty(); }));
    const auto payments = service.requestsTo({"POST", "/v1/payment"});
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].json()["method"], "apple");
    EXPECT_EQ(payments[0].json()["token"], transaction.toStdString());
}

class StartupResendTest : public AppRootFixture {
protected:
    void TearDown() override {
        // The root's store client speaks over this test's host: it goes first.
        StorePurchases::install(nullptr);
        AppRootFixture::TearDown();
    }
};

TEST_F(StartupResendTest, TheRootCreditsAnUnfinishedPurchaseOnceSignedIn) {
    writeCatalogue(dir.path());
    storekit::Store store(dir.path() + QStringLiteral("/catalogue.json"), dir.path() + QStringLiteral("/state/transactions.json"), clock);
    StoreKitBridge bridge(store);
    bridge.setup(host.host);
    const QString transaction = buyUncredited(dir.path(), store, host.app);
    ASSERT_FALSE(transaction.isEmpty());

    go(QStringLiteral("/dashboard"));
    ApiProvider* provider = findApiProvider(root->router());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(service.requestsTo({"POST", "/v1/payment"}).size(), 0u) << "nothing is sent without a sign-in";
    signedIn();
    drive(provider->refreshMembership());
    const std::size_t membershipReads = service.requestsTo({"GET", "/v1/member"}).size();
    for (int i = 0; i < 200 && !store.unfinishedTransactions().isEmpty(); ++i) settleUi();
    EXPECT_TRUE(store.unfinishedTransactions().isEmpty());
    const auto payments = service.requestsTo({"POST", "/v1/payment"});
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].json()["token"], transaction.toStdString());
    // The credit ends with a membership refresh: the root must not be torn down under it.
    EXPECT_TRUE(settleUntil([&] {
        return service.requestsTo({"GET", "/v1/member"}).size() > membershipReads && !provider->isLoadingMembership();
    }));
}

}  // namespace
}  // namespace qm::test
