/*
 * Leads a guest through the driven app from the shop to a paid order, then checks the outcome on
 * the screen, in the demo backend's account and in the requests the fake service recorded. SetUp()
 * changes the settings file and the process environment, and both must be done before
 * startDriven() launches the app. Expiry dates are compared before and after the payment, so the
 * test depends on a change and not on a given date.
 */
#include "tests/e2e/app_road_fixture.h"
#include "tests/fakes/service/card_processor.h"

namespace qm::test {
namespace {

// The direct build, so the sheet offers the card; the card processor is the fake service too,
// on a host name of its own.
class PaymentRoadTest : public AppRoadFixture {
protected:
    void SetUp() override {
        // Has to come first: the settings.json opened below must already exist.
        AppRoadFixture::SetUp();
        QFile file(path("settings.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The ordered type keeps the keys in their order, so the rewritten file differs by the one
        // entry set here.
        auto settings = nlohmann::ordered_json::parse(file.readAll().toStdString());
        file.close();
        settings["card_processor_base"] = processor.base(service.port()).toStdString();
        // The file was closed after reading because an open QFile cannot be opened again; Truncate
        // makes sure that no tail of the old text remains.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray::fromStdString(settings.dump()));
        file.close();
        useWideScreen();
        // This is a copy, so it has to be handed back. Starting from the current one keeps the
        // variables already set for the app.
        QProcessEnvironment environment = app.processEnvironment();
        environment.insert("QM_MAIN_BUNDLE", QM_DIRECT_BUNDLE);
        app.setProcessEnvironment(environment);
    }

    bool type(const char* key, const char* text) { return driver.type(QString::fromLatin1(key), QString::fromLatin1(text)); }
    // Waits for the widget first and skips the press when it never shows; type() goes straight to
    // the driver.
    bool click(const char* key) { return driver.waitFor(QString::fromLatin1(key)) && driver.click(QString::fromLatin1(key)); }

    // Members of the base class are built before this one, so the service already exists when it
    // is passed in. The host name is the one by which the token requests are picked out in the
    // test.
    FakeCardProcessor processor{service, QStringLiteral("localhost")};
};

TEST_F(PaymentRoadTest, GuestRegistersAndPaysForAPlanByCard) {
    startDriven();
    ASSERT_TRUE(click("tab-button-1")) << driver.lastError().toStdString() << log.toStdString();
    ASSERT_TRUE(click("shop-product-1")) << driver.lastError().toStdString();
    ASSERT_TRUE(click("checkout-purchase")) << driver.lastError().toStdString();

    // A guest links an account before paying, then goes straight on to the payment.
    ASSERT_TRUE(click("guest-account-create")) << driver.lastError().toStdString();
    ASSERT_TRUE(driver.waitFor(QStringLiteral("register-username"))) << driver.lastError().toStdString();
    ASSERT_TRUE(type("register-username", "payingreader1"));
    ASSERT_TRUE(type("register-password", "long-enough-secret"));
    ASSERT_TRUE(type("register-confirm-password", "long-enough-secret"));
    ASSERT_TRUE(click("register-submit"));

    ASSERT_TRUE(driver.waitFor(QStringLiteral("payment-method-card"), 30'000)) << driver.lastError().toStdString() << log.toStdString();
    DemoBackend::Account* payer = backend.accountByUsername(QStringLiteral("payingreader1"));
    ASSERT_NE(payer, nullptr);
    // Copied as text, because payer points at the backend's live account, whose date the payment
    // changes.
    const std::string expiryBefore = payer->membership["expired_at"].get<std::string>();
    const auto shopExpiry = driver.text(QStringLiteral("shop-membership-expiry"));
    EXPECT_TRUE(driver.waitForText(QStringLiteral("payment-sheet-amount"), QStringLiteral("A$9.99")));
    ASSERT_TRUE(click("payment-method-card"));
    ASSERT_TRUE(click("payment-continue"));
    ASSERT_TRUE(type("card-number-field", "4242424242424242"));
    // The field groups the digits by fours itself: sixteen typed digits show as four blocks.
    EXPECT_TRUE(driver.waitForText(QStringLiteral("card-number-field"), QStringLiteral("4242 4242 4242 4242")));
    ASSERT_TRUE(type("card-expiry-field", "1239"));
    ASSERT_TRUE(type("card-cvc-field", "123"));
    // One key serves two steps: above it confirmed the choice of method, here it submits the card.
    ASSERT_TRUE(click("payment-continue"));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("payment-success"), 30'000)) << driver.lastError().toStdString() << log.toStdString();
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_payment_success.png")));

    // The sheet closes by itself; the shop reloads the membership that the payment extended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !driver.exists(QStringLiteral("payment-sheet")); }, 10'000));
    EXPECT_NE(payer->membership["expired_at"].get<std::string>(), expiryBefore);
    ASSERT_TRUE(shopExpiry);
    // A missing label counts as not yet reloaded, so the wait goes on until another date is really
    // shown.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto shown = driver.text(QStringLiteral("shop-membership-expiry"));
        return shown && *shown != *shopExpiry;
    }, 20'000)) << shopExpiry->toStdString();
    ASSERT_EQ(payer->orders.size(), 1u);
    EXPECT_EQ(payer->orders[0]["status"], "completed");
    // The host name in the filter leaves just the requests addressed to the card processor;
    // exactly one means that the card was submitted once.
    const auto tokens = service.requestsTo({"POST", "/v1/tokens", QStringLiteral("localhost")});
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_TRUE(tokens[0].header("X-Room-Id").isEmpty()) << "the card never travels with the service's headers";
    // Ties the two sides together: the payment request must carry the very token that the
    // processor issued for the card.
    EXPECT_EQ(service.requestsTo({"POST", "/v1/payment"}).at(0).json()["token"], processor.issuedTokens().at(0).toStdString());
    EXPECT_FALSE(log.contains(QStringLiteral("4242424242424242")));
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_payment_shop.png")));
}

}  // namespace
}  // namespace qm::test
