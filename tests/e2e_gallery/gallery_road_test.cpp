/*
 * Drives the real window through its tabs, pages and sheets in three languages and two looks,
 * photographs each screen at two sizes and has every audit judged by one FrameChecks. The helpers
 * build on each other: tap presses a view, open also waits for the result, and shoot resizes,
 * keeps the picture and audits it. The tab methods chain these and leave each page before the
 * next. A step that fails becomes a finding instead of stopping the test, so the verdict falls at
 * the end. m_language and m_theme label the frames, and the language also decides which way
 * painted rows are pressed, so both must follow what the window shows.
 */
#include "support/render.h"
#include "tests/e2e/app_road_fixture.h"
#include "tests/e2e_gallery/gallery_rules.h"

#include <algorithm>

namespace qm::test {
namespace {

using Json = nlohmann::ordered_json;

// The test adds the account with this address and password, and signedOutRound types the same pair
// into the sign-in form once per language.
const QString kEmail = QStringLiteral("ada@example.test");
const QString kPassword = QStringLiteral("lovelace-1815");
// The smallest window a 1440x900 screen allows, and the widest the road looks at (the window
// keeps its golden shape).
const QSize kSmallest(728, 450);
const QSize kWide(1440, 890);
constexpr int kStepMs = 10'000;

// Signed in with data: an account with orders, a wallet, an invited friend's commission, a
// ticket with an answer and two notices. The guest of the first start signs out for it, so
// the signed-out pages are on the road too.
class GalleryRoadTest : public AppRoadFixture {
protected:
    void SetUp() override {
        AppRoadFixture::SetUp();
        // The sample wallets and notices are in the backend before the test calls startDriven, so
        // the app meets them from its first requests on.
        backend.setSampleWallets(true);
        backend.addNotice(QStringLiteral("Maintenance"), QStringLiteral("Frankfurt restarts tonight."));
        backend.addNotice(QStringLiteral("New zones"), QStringLiteral("Osaka and Lisbon are open."));
        // A screen on which the window may shrink to its smallest and grow to the widest looked at.
        useScreen(1440, 900);
    }

    // Gives the account at least one entry for the lists that profileTab later opens, such as the
    // first ticket. The friend is tied to the account through its referral code.
    void addData(DemoBackend::Account& account) {
        backend.addSampleWallet(account);
        DemoBackend::Account& friendAccount = backend.addAccount(QStringLiteral("friend@example.test"), {}, QStringLiteral("secret"));
        friendAccount.referredBy = account.referralCode;
        account.commissions.push_back({{"id", 9001}, {"aff_id", 1}, {"src_id", 2}, {"amount", 1'998}, {"distance", 1},
                                       {"created_at", "2026-12-01T10:00:00Z"}});
        // The ticket's updated_at equals the time of its one response, a day after created_at, so
        // the three dates tell one consistent story.
        account.tickets.push_back({{"id", 7001}, {"user_id", account.id.toStdString()}, {"subject", "Cannot reach Osaka"},
                                   {"content", "Every server in Osaka times out since this morning."}, {"status", "open"},
                                   {"responses", Json::array({{{"from", "support"}, {"time", "2026-12-02T09:00:00Z"},
                                                               {"txt", "Thanks, we are looking into it."}}})},
                                   {"created_at", "2026-12-01T09:00:00Z"}, {"updated_at", "2026-12-02T09:00:00Z"}});
    }

    // The frame as it stands, at both sizes: kept under the build tree and looked over.
    void shoot(const QString& screen) {
        // The wide size comes last, so the window is normally left wide for the presses that
        // follow a shot.
        for (const QSize wanted : {kSmallest, kWide}) {
            const auto size = driver.resize(wanted);
            // The frame carries the size that resize gave back. The wanted size stands in only
            // when there is none, so that the finding below can still say which size was asked
            // for.
            const Frame frame{screen, m_language, m_theme, size.value_or(wanted)};
            if (!size) {
                checks.fail(frame, QStringLiteral("cannot resize: ") + driver.lastError());
                continue;
            }
            // A window that keeps moving is a finding, but the picture and the audit are still
            // taken, as they may show what moved.
            if (!driver.settle()) checks.fail(frame, QStringLiteral("the window never stood still: ") + driver.lastError());
            if (!driver.grab(m_shots + QLatin1Char('/') + frame.name() + QStringLiteral(".png"))) {
                checks.fail(frame, QStringLiteral("cannot keep the frame: ") + driver.lastError());
            }
            if (const auto audit = driver.audit()) checks.check(frame, *audit);
            else checks.fail(frame, QStringLiteral("cannot look it over: ") + driver.lastError());
        }
        // Counts calls of shoot, not pictures: one for both sizes together, and one too when a
        // resize failed. Zero means nothing has been shot yet, which gives the first notice popup
        // its longer wait.
        ++m_frames;
    }

    bool rightToLeft() const { return m_language == QLatin1String("ar"); }
    // A point along a painted row of targets, counted from where the language starts.
    double along(double fraction) const { return rightToLeft() ? 1 - fraction : fraction; }

    // Presses a tab either by its own button or, where only the bar exists, at the middle of its
    // slot. With four tabs, index 1 would give 1.5 / 4 = 0.375 of the width, and 0.625 in Arabic.
    // The result tells only that the press went through, so callers wait for a view of the page
    // themselves.
    bool openTab(int index) {
        const QString button = QStringLiteral("tab-button-%1").arg(index);
        const QString bar = QStringLiteral("bottom-navigation-bar");
        if (!QTest::qWaitFor([&] { return driver.exists(button) || driver.exists(bar); }, kStepMs)) return false;
        const bool pressed = driver.exists(button) ? driver.click(button) : driver.clickAt(bar, along((index + 0.5) / kShellTabs), 0.5);
        driver.settle();
        return pressed;
    }

    // Presses a view once it shows, without the long patience of a page that loads.
    bool tap(const QString& key, int waitMs = 4'000) { return driver.waitFor(key, waitMs) && driver.click(key); }
    bool tap(const char* key, int waitMs = 4'000) { return tap(QString::fromLatin1(key), waitMs); }

    // Opens a screen by pressing `key` and waiting for `shows` (one of several, split by "|")
    // and for the window to stand still; a screen that never opens is a finding.
    bool open(const QString& screen, const QString& key, const QString& shows) {
        // "payment-sheet|checkout-total" becomes two keys, and either one on screen counts as
        // opened.
        const QStringList any = shows.split(QLatin1Char('|'));
        const auto shown = [&] { return std::any_of(any.begin(), any.end(), [&](const QString& view) { return driver.exists(view); }); };
        // A failed tap skips the wait for the result, so a missing button costs only the tap's own
        // patience and not kStepMs on top.
        if (!tap(key) || !QTest::qWaitFor(shown, kStepMs)) {
            // The empty size makes Frame::name write "unsized", as in
            // "en_light_unsized_orders-failed.png", so this picture cannot overwrite a regular
            // one.
            driver.grab(m_shots + QLatin1Char('/') + Frame{screen, m_language, m_theme, {}}.name() + QStringLiteral("-failed.png"));
            checks.fail({screen, m_language, m_theme, {}}, QStringLiteral("did not open (%1 then %2): %3").arg(key, shows, driver.lastError()));
            return false;
        }
        driver.settle();
        return true;
    }
    bool open(const char* screen, const char* key, const char* shows) {
        return open(QString::fromLatin1(screen), QString::fromLatin1(key), QString::fromLatin1(shows));
    }

    // Closes whatever sheet or dialog is up, as a person would with the Escape key.
    void closeOverlays() {
        // Dialogs are closed before sheets. Each kind gets up to three Escape presses with up to
        // two seconds after each, because one press may close just the top one of several. With
        // nothing open, this only settles the window.
        for (const QString overlay : {QStringLiteral("modal-dialog"), QStringLiteral("modal-sheet")}) {
            for (int tries = 0; tries < 3 && driver.exists(overlay); ++tries) {
                driver.pressKey(overlay, Qt::Key_Escape);
                QTest::qWaitFor([&] { return !driver.exists(overlay); }, 2'000);
            }
        }
        driver.settle();
    }

    // Back to the page below, by the back button the page shows.
    void back() {
        // Presses the first of these buttons that exists and returns at once, since going on could
        // also press the button of the page that has just been uncovered. One call therefore goes
        // up one page, and a page without any of these buttons is left as it is.
        for (const char* key : {"orders-back", "wallet-back", "referral-back", "support-back-button", "notice-back-button",
                                "back-circle-button"}) {
            if (driver.exists(QString::fromLatin1(key))) {
                driver.click(QString::fromLatin1(key));
                driver.settle();
                return;
            }
        }
    }

    // The unread notices pop up once, soon after the start and after a sign-in: a dialog of its own.
    void popupIfShown(int waitMs) {
        // Not finding the popup is no finding, because it shows only once and most calls come when
        // it is already gone. When it does show, it must be closed here, or it would cover the
        // views the caller presses next.
        if (!driver.waitFor(QStringLiteral("notice-popup-dialog"), waitMs)) return;
        shoot(QStringLiteral("notice-popup"));
        driver.click(QStringLiteral("notice-popup-close-button"));
        QTest::qWaitFor([&] { return !driver.exists(QStringLiteral("notice-popup-dialog")); }, kStepMs);
        driver.settle();
    }

    // If the tab does not open, the rest of it is skipped with one finding, rather than one for
    // each sheet that could not be reached.
    void dashboardTab() {
        if (!openTab(0) || !driver.waitFor(QStringLiteral("dashboard-screen"), kStepMs)) {
            return checks.fail({QStringLiteral("dashboard"), m_language, m_theme, {}}, QStringLiteral("the tab did not open"));
        }
        popupIfShown(m_frames == 0 ? 5'000 : 0);
        shoot(QStringLiteral("dashboard"));
        if (open("zone-picker", "zone-row", "zone-picker")) shoot(QStringLiteral("zone-picker"));
        // Runs whether or not the picker opened, so that a sheet that comes up late does not lie
        // over the next press.
        closeOverlays();
        if (open("routing-mode", "route-mode-info", "route-mode-picker")) shoot(QStringLiteral("routing-mode"));
        closeOverlays();
    }

    void shopTab() {
        if (!openTab(1) || !driver.waitFor(QStringLiteral("shop-product-1"), kStepMs)) {
            return checks.fail({QStringLiteral("shop"), m_language, m_theme, {}}, QStringLiteral("the plans did not show"));
        }
        shoot(QStringLiteral("shop"));
        // A plan opens the checkout where the store sells it, else the payment sheet at once.
        if (open("plan-checkout", "shop-product-1", "payment-sheet|checkout-total")) {
            // Two ways lead to the payment sheet. From the checkout there are two frames,
            // plan-checkout and then payment-methods; when the sheet opens at once there is only
            // the second. The result of the inner open can be dropped, as the check below looks
            // for the sheet itself.
            if (driver.exists(QStringLiteral("checkout-total"))) {
                shoot(QStringLiteral("plan-checkout"));
                open("payment-methods", "checkout-purchase", "payment-sheet");
            }
            if (driver.exists(QStringLiteral("payment-sheet"))) shoot(QStringLiteral("payment-methods"));
        }
        closeOverlays();
        // Each pass looks at dialogs first and sheets second, so a second pass catches a dialog
        // that was still there when the first moved on to the sheets.
        closeOverlays();
    }

    // Visits each entry of the profile in turn and comes back to the profile after each, as the
    // next entry is pressed from there. The account is needed for the serial of its device.
    void profileTab(DemoBackend::Account& account) {
        if (!openTab(2) || !driver.waitFor(QStringLiteral("profile-screen"), kStepMs)) {
            return checks.fail({QStringLiteral("profile"), m_language, m_theme, {}}, QStringLiteral("the tab did not open"));
        }
        popupIfShown(0);
        shoot(QStringLiteral("profile"));

        if (open("orders", "profile-orders-entry", "orders-screen")) {
            // The kept list shows at once; the frame waits for the reload behind it to end too.
            QTest::qWaitFor([&] { return driver.count(QStringLiteral("orders-list#")) > 0 && driver.exists(QStringLiteral("orders-refresh")); },
                            kStepMs);
            shoot(QStringLiteral("orders"));
            if (open(QStringLiteral("order-details"), QStringLiteral("orders-list#0"), QStringLiteral("order-details-close"))) {
                shoot(QStringLiteral("order-details"));
            }
            closeOverlays();
            back();
        }
        if (open("wallet", "profile-wallet-entry", "wallet-screen")) {
            // The result is not used: if no row shows within kStepMs, the page is shot as it
            // stands and the audit still runs.
            QTest::qWaitFor([&] { return driver.count(QStringLiteral("wallet-transactions#")) > 0; }, kStepMs);
            shoot(QStringLiteral("wallet"));
            if (open("withdrawal", "wallet-withdraw", "withdrawal-name")) shoot(QStringLiteral("withdrawal"));
            closeOverlays();
            back();
        }
        if (open("referral", "profile-referral-entry", "referral-poster")) {
            // Tab 0 comes last although the page has been opened by waiting for the poster, so
            // that the copy step below starts from the poster tab.
            for (const auto& [tab, name] : {std::pair{1, "referral-rewards"}, {2, "referral-team"}, {3, "referral-records"},
                                            {0, "referral-poster"}}) {
                // The view waited for is the tab strip, which is there for each of the four tabs,
                // so it is the settling inside open that gives the new tab its time. The temporary
                // byte array lives until the whole condition is evaluated, which keeps the pointer
                // valid during the call.
                if (open(name, QStringLiteral("referral-tab-%1").arg(tab).toLatin1().constData(), "referral-tabs")) shoot(QString::fromLatin1(name));
            }
            // Copying the code says so in a message bar, which must leave the controls free.
            if (tap("referral-copy-code") && driver.waitFor(QStringLiteral("message-bar"), kStepMs)) {
                shoot(QStringLiteral("referral-copied"));
            }
            back();
        }
        if (open("support", "profile-support-entry", "support-tickets-screen")) {
            QTest::qWaitFor([&] { return driver.count(QStringLiteral("ticket-list#")) > 0; }, kStepMs);
            shoot(QStringLiteral("support"));
            // The bar is pressed as two halves: 0.75 is the middle of the second one counted from
            // the start of the language, which along turns into 0.25 in Arabic.
            driver.clickAt(QStringLiteral("support-tab-bar"), along(0.75), 0.5);
            if (driver.waitFor(QStringLiteral("support-subject-field"), kStepMs)) {
                shoot(QStringLiteral("new-ticket"));
            }
            // The ticket list is on the first half, so the road returns there before it opens a
            // ticket. Leaving the conversation and then the support page takes two calls of back.
            driver.clickAt(QStringLiteral("support-tab-bar"), along(0.25), 0.5);
            if (open("ticket-conversation", "ticket-list#0", "ticket-conversation")) {
                shoot(QStringLiteral("ticket-conversation"));
                back();
            }
            back();
        }
        if (open("notices", "notice-bell-button", "notices-page")) {
            shoot(QStringLiteral("notices"));
            back();
        }
        if (open("devices", "profile-devices-entry", "devices-screen")) {
            QTest::qWaitFor([&] { return driver.count(QStringLiteral("device-card-")) > 0; }, kStepMs);
            shoot(QStringLiteral("devices"));
            // The card's key ends in the serial, which is read from the backend only now that the
            // page is open. Without a device the key is the bare prefix, and open then reports
            // that nothing came up.
            const QString serial = account.devices.empty() ? QString() : QString::fromStdString(account.devices.front()["serial"].get<std::string>());
            if (open(QStringLiteral("device-sheet"), QStringLiteral("device-card-") + serial, QStringLiteral("device-sheet-close"))) {
                shoot(QStringLiteral("device-sheet"));
            }
            closeOverlays();
            back();
        }
        if (open("account", "profile-account-information", "account-screen")) {
            shoot(QStringLiteral("account"));
            if (open("deletion", "account-delete-button", "account-deletion-view")) {
                shoot(QStringLiteral("deletion"));
                // Leaves by cancelling, since the same account has to sign in again for the next
                // language.
                driver.click(QStringLiteral("delete-account-cancel"));
                driver.settle();
            }
            back();
        }
        if (open("language", "profile-language-tile", "language-sheet-close")) shoot(QStringLiteral("language"));
        closeOverlays();
        if (open("rating", "profile-rate-speed-entry", "rating-sheet")) shoot(QStringLiteral("rating"));
        closeOverlays();
        if (tap("profile-about-icon-box")) {
            shoot(QStringLiteral("about"));
            tap("profile-about-icon-box");
        }
        // Here the dialog is only looked at and closed. Confirming it would end the session that
        // the second look still needs; signedOutRound does the real sign-out.
        if (open("logout-dialog", "profile-logout-entry", "logout-confirm")) shoot(QStringLiteral("logout-dialog"));
        closeOverlays();
    }

    // Signs out, visits the pages of a signed-out person and signs in to the account again.
    void signedOutRound() {
        if (!openTab(2)) return checks.fail({QStringLiteral("profile"), m_language, m_theme, {}}, QStringLiteral("the tab did not open"));
        popupIfShown(m_frames == 0 ? 5'000 : 0);
        // The three steps run in order and stop at the first that fails. Without a sign-out the
        // signed-out pages cannot be reached, so the round ends here.
        if (!tap("profile-logout-entry") || !tap("logout-confirm") || !driver.waitFor(QStringLiteral("profile-sign-in-card"), kStepMs)) {
            return checks.fail({QStringLiteral("sign-out"), m_language, m_theme, {}}, QStringLiteral("cannot sign out: ") + driver.lastError());
        }
        shoot(QStringLiteral("signed-out-profile"));
        if (!open("sign-in", "profile-sign-in-card", "login-sign-in-view")) return;
        shoot(QStringLiteral("sign-in"));
        if (open("register", "login-create-account", "register-screen")) {
            shoot(QStringLiteral("register"));
            tap("register-sign-in");
            driver.settle();
        }
        if (open("reset", "login-forgot-password", "reset-email")) {
            shoot(QStringLiteral("reset"));
            tap("back-circle-button");
            driver.settle();
        }
        const auto signIns = [&] { return service.requestsTo({"POST", QStringLiteral("/v1/auth/login")}).size(); };
        // Taken before the form is sent, because requests of earlier rounds stay counted: if one
        // is there already, the wait below ends at the second.
        const std::size_t before = signIns();
        if (!driver.waitFor(QStringLiteral("login-account"), kStepMs) || !driver.type(QStringLiteral("login-account"), kEmail) ||
            !driver.type(QStringLiteral("login-password"), kPassword) || !tap("login-submit") ||
            !QTest::qWaitFor([&] { return signIns() > before; }, kStepMs)) {
            checks.fail({QStringLiteral("sign-in"), m_language, m_theme, {}}, QStringLiteral("cannot sign in: ") + driver.lastError());
        }
        // The wait above ends when the request has arrived at the service, not when the window
        // shows the account, so the window is given time to settle before the popup is looked for.
        driver.settle();
        popupIfShown(2'000);
    }

    // The road of one look: every tab, every page and sheet on it.
    void visitAll(DemoBackend::Account& account) {
        dashboardTab();
        shopTab();
        profileTab(account);
    }

    // The profile's switch, as a person flips it.
    bool switchTheme(const char* theme) {
        // The toggle flips the look and cannot set a given one, so the caller has to name the
        // opposite of m_theme. The label changes only after a successful press, which keeps it
        // true to the window.
        if (!openTab(2) || !tap("profile-theme-toggle")) return false;
        m_theme = QString::fromLatin1(theme);
        driver.settle();
        return true;
    }

    bool switchLanguage(const char* code) {
        if (!openTab(2) || !tap("profile-language-tile") || !tap(QStringLiteral("language-option-") + QString::fromLatin1(code))) {
            return false;
        }
        // Changes only after the option is pressed: until then openTab must still count from the
        // side where the old language starts.
        m_language = QString::fromLatin1(code);
        closeOverlays();
        driver.settle();
        return true;
    }

    // One object for the whole road, as it compares button colours and header positions between
    // frames of different screens.
    FrameChecks checks;
    QString m_language = QStringLiteral("en");
    QString m_theme = QStringLiteral("light");
    QString m_shots = renderDir(QStringLiteral("e2e_gallery"));
    int m_frames = 0;
};

// The account is added once the app's first guest exists, and each language then starts with a
// sign-out and a new sign-in before the tabs are visited in both looks.
TEST_F(GalleryRoadTest, EveryScreenFitsItsWindowInEachLanguageLookAndSize) {
    startDriven();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.firstGuest() != nullptr; }, kRoadTimeoutMs)) << log.toStdString();
    DemoBackend::Account& account = backend.addAccount(kEmail, {}, kPassword);
    addData(account);

    // English, Arabic (right to left) and Tamil (the longest texts), each light and dark.
    for (const char* language : {"en", "ar", "ta"}) {
        // English is already the language at the start, so the first turn switches nothing. A
        // failed switch ends the road, as the turn would only repeat the old language.
        if (QString::fromLatin1(language) != m_language && !switchLanguage(language)) {
            checks.fail({QStringLiteral("language"), m_language, m_theme, {}}, QStringLiteral("cannot switch to ") + QString::fromLatin1(language));
            break;
        }
        signedOutRound();
        for (int look = 0; look < 2; ++look) {
            visitAll(account);
            // Leaves before a second flip, so the next language begins in the look this one ended
            // with: English goes light then dark, Arabic dark then light, Tamil light then dark.
            // Each still gets both.
            if (look == 1) break;
            if (!switchTheme(m_theme == QLatin1String("light") ? "dark" : "light")) {
                checks.fail({QStringLiteral("profile"), m_language, m_theme, {}}, QStringLiteral("cannot switch the look"));
                break;
            }
        }
    }
    // Without this, a road that shot nothing and reported nothing would pass.
    EXPECT_GT(m_frames, 0);
    EXPECT_TRUE(checks.findings().isEmpty()) << checks.findings().size() << " findings over " << m_frames << " frames (kept in "
                                             << m_shots.toStdString() << "):\n"
                                             << checks.findings().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace qm::test
