#include "tests/e2e/app_road_fixture.h"

#include <functional>

namespace qm::test {
namespace {

// On a wide screen, where the window's tabs are the top bar's buttons.
class AccountRoadTest : public AppRoadFixture {
protected:
    void SetUp() override {
        AppRoadFixture::SetUp();
        useWideScreen();
    }
};

const QString kEmail = QStringLiteral("ada@example.test");
const QString kPassword = QStringLiteral("lovelace-1815");
constexpr int kStepMs = 20'000;

TEST_F(AccountRoadTest, RegisterSignOutSignInRemoveADeviceDeleteTheAccountAndChangeThePreferences) {
    startDriven();
    const auto press = [&](const char* key) {
        const QString view = QString::fromLatin1(key);
        return driver.waitFor(view, kStepMs) && driver.click(view);
    };
    const auto typeInto = [&](const char* key, const QString& text) {
        const QString view = QString::fromLatin1(key);
        return driver.waitFor(view, kStepMs) && driver.type(view, text);
    };
    // A signed-in account's unread notice pops up once, as a person would see it: closed.
    const auto closeNoticePopup = [&] {
        if (driver.waitFor(QStringLiteral("notice-popup-dialog"), 3'000)) driver.click(QStringLiteral("notice-popup-close-icon"));
        QTest::qWait(600);
    };
    // The sign-out ends on the profile tab a moment after the dialog closes.
    const auto signedOut = [&] {
        QTest::qWait(800);
        return driver.waitFor(QStringLiteral("profile-sign-in-card"), kStepMs);
    };
    // Buttons take no taps while the app loads something; a person taps again.
    const auto pressUntil = [&](const char* key, const std::function<bool()>& happened) {
        for (int tap = 0; tap < 5 && !happened(); ++tap) {
            if (!press(key)) return false;
            QTest::qWaitFor(happened, 2'000);
        }
        return happened();
    };
    const auto requests = [&](const char* method, const char* path) {
        return service.requestsTo({method, QString::fromLatin1(path)}).size();
    };
    const auto typeCode = [&](const QString& code) {
        for (int i = 0; i < code.size(); ++i) {
            if (!typeInto(qPrintable(QStringLiteral("code-box-%1").arg(i)), code.mid(i, 1))) return false;
        }
        return true;
    };

    // The silent guest of the first start signs out, with the warning that its data goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.firstGuest() != nullptr; }, kRoadTimeoutMs)) << log.toStdString();
    ASSERT_TRUE(press("tab-button-2")) << log.toStdString();
    ASSERT_TRUE(press("profile-logout-entry")) << driver.lastError().toStdString();
    ASSERT_TRUE(press("logout-confirm"));
    ASSERT_TRUE(signedOut());

    // Register by e-mail with the code the service sent.
    ASSERT_TRUE(press("profile-sign-in-card")) << driver.lastError().toStdString();
    ASSERT_TRUE(press("login-create-account"));
    ASSERT_TRUE(press("register-mode-email"));
    ASSERT_TRUE(typeInto("register-email", kEmail));
    ASSERT_TRUE(typeInto("register-password", kPassword));
    ASSERT_TRUE(typeInto("register-confirm-password", kPassword));
    const std::size_t registrations = requests("POST", "/v1/auth/register");
    ASSERT_TRUE(pressUntil("register-submit", [&] { return requests("POST", "/v1/auth/register") > registrations; }));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("register-code"), kStepMs)) << log.toStdString();
    ASSERT_EQ(backend.codeSentTo(kEmail).size(), 6);
    ASSERT_TRUE(typeCode(backend.codeSentTo(kEmail)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.accountByEmail(kEmail) != nullptr; }, kStepMs)) << log.toStdString();
    DemoBackend::Account& account = *backend.accountByEmail(kEmail);

    // Sign out, then in again with the keyboard and the mouse.
    ASSERT_TRUE(press("tab-button-2"));
    closeNoticePopup();
    ASSERT_TRUE(press("profile-logout-entry"));
    ASSERT_TRUE(driver.waitForText(QStringLiteral("logout-message"), QStringLiteral("Are you sure you want to logout?"), kStepMs));
    ASSERT_TRUE(press("logout-confirm"));
    ASSERT_TRUE(signedOut());
    ASSERT_TRUE(press("profile-sign-in-card"));
    ASSERT_TRUE(typeInto("login-account", kEmail));
    ASSERT_TRUE(typeInto("login-password", kPassword));
    ASSERT_TRUE(pressUntil("login-submit", [&] { return requests("POST", "/v1/auth/login") == 1; }));
    ASSERT_TRUE(press("tab-button-2"));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("profile-membership-card"), kStepMs)) << log.toStdString();
    closeNoticePopup();

    // This computer is in the device list; a second one is removed from it.
    ASSERT_EQ(account.devices.size(), 1u);
    const QString own = QString::fromStdString(account.devices.front()["serial"].get<std::string>());
    backend.signIn(account, QStringLiteral("OLD-LAPTOP-0042"));
    ASSERT_TRUE(press("profile-devices-entry"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.count(QStringLiteral("device-card-")) == 2; }, kStepMs))
        << driver.count(QStringLiteral("device-card-"));
    EXPECT_TRUE(driver.exists(QStringLiteral("device-card-") + own));
    EXPECT_EQ(driver.count(QStringLiteral("device-current-badge")), 1);
    ASSERT_TRUE(press("device-card-OLD-LAPTOP-0042"));
    ASSERT_TRUE(press("device-sheet-remove"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.count(QStringLiteral("device-card-")) == 1; }, kStepMs));
    EXPECT_EQ(account.devices.size(), 1u);
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_account_devices.png")));

    // Delete the account with the mailed code: the profile tab shows the sign-in card.
    ASSERT_TRUE(press("back-circle-button"));
    ASSERT_TRUE(press("profile-account-information")) << driver.lastError().toStdString();
    ASSERT_TRUE(press("account-delete-button"));
    ASSERT_TRUE(typeInto("delete-password", kPassword));
    ASSERT_TRUE(pressUntil("delete-account-continue", [&] { return requests("POST", "/v1/auth/delete") > 0; }));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("delete-code"), kStepMs)) << log.toStdString();
    ASSERT_TRUE(typeCode(backend.codeSentTo(kEmail)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.accountByEmail(kEmail) == nullptr; }, kStepMs));
    ASSERT_TRUE(driver.waitFor(QStringLiteral("profile-sign-in-card"), kStepMs)) << log.toStdString();
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_account_deleted.png")));

    // The profile's preferences: the dark theme, then German through the picker, at once.
    const QString themed = QStringLiteral(QM_SHOT_DIR "/e2e_account_dark_german.png");
    ASSERT_TRUE(press("profile-theme-toggle"));
    ASSERT_TRUE(press("profile-language-tile"));
    ASSERT_TRUE(press("language-option-de"));
    ASSERT_TRUE(driver.waitForText(QStringLiteral("profile-language-tile"), QStringLiteral("Sprache\nDeutsch"), kStepMs));
    ASSERT_TRUE(driver.waitForText(QStringLiteral("tab-button-2"), QStringLiteral("Profil"), kStepMs));
    QTest::qWait(400);  // the theme's colours animate in
    ASSERT_TRUE(driver.grab(themed));
    const QImage window(themed);
    ASSERT_FALSE(window.isNull());
    EXPECT_LT(qGray(window.pixel(window.width() / 2, window.height() - 8)), 96);
}

}  // namespace
}  // namespace qm::test
