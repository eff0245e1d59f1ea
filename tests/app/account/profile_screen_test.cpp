/*
 * Drives the profile page through the router against a fake service: a test opens a location,
 * clicks widgets found by object name, then checks the visible texts, the settings store, the
 * provider's session or the requests the service recorded. The fixture adds the page's route and
 * feeds the stored language back into the catalogue, so a pick in the language sheet travels from
 * the store to the texts on screen. Where a test starts with an account, it signs in or creates
 * the guest before open(), so the page is built with that session in place. Time-dependent
 * behaviour, such as the quick taps on the about card, is stepped with the fixture's clock.
 */
#include "app/account/language_tile.h"
#include "app/account/profile_screen.h"
#include "app/account/theme_switch.h"
#include "tests/app/account/page_fixture.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/kit/badge.h"
#include "app/kit/expandable_section_card.h"
#include "app/kit/list_tile.h"
#include "platform/toolkit/ui/clipboard.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class ProfileScreenTest : public AccountPageFixture {
protected:
    // The showLoginGuide parameter becomes the constructor's flag by an exact comparison with
    // "true", so a location without it, or with another value, opens the page without the guide.
    std::vector<std::pair<QString, RouteBuilder>> screens() override {
        return {{QStringLiteral("/profile"), [](const ui::RouteState& state) -> ui::Page* {
                     return new ProfileScreen(state.queryParameter(QStringLiteral("showLoginGuide")) == QLatin1String("true"));
                 }}};
    }

    void SetUp() override {
        // The base set-up has to run first: the connection below needs settings and root to exist
        // already.
        AccountPageFixture::SetUp();
        // As the app root does: the chosen language becomes the catalogue's locale.
        QObject::connect(settings, &SettingsStore::changed, root.get(), [this] {
            // With no language chosen the catalogue falls back to English rather than to the
            // machine's language, which keeps the expected texts stable. root is the context
            // object of the connection, so the lambda is no longer called once root is destroyed.
            scope->setLocale(settings->locale() ? AppLocale::fromTag(localeTagOf(*settings->locale()))
                                                : AppLocale(QStringLiteral("en")));
        });
    }

    void open(const QString& location = QStringLiteral("/profile")) {
        go(location);
        // The lookups that follow open() take what is visible at that moment, so the route change
        // has to settle first.
        settleUi(40, 20ms);
    }
    ProfileScreen* page() const { return root->findChild<ProfileScreen*>(); }
    // A missing or hidden label gives an empty string, so the comparison in the test fails with a
    // readable mismatch instead of dereferencing null.
    QString shownText(const char* key) const {
        auto* label = findVisible<QLabel>(QString::fromLatin1(key));
        return label ? label->text() : QString();
    }
    // Gives the recorded requests as lines such as "POST /v1/user", in the order the service
    // received them. Pass the request count taken before an action as the start index to leave out
    // everything sent earlier; an index at or past the end gives an empty log.
    std::vector<QString> requestLog(std::size_t from = 0) const {
        std::vector<QString> log;
        for (std::size_t i = from; i < service.requests().size(); ++i) {
            const auto& request = service.requests()[i];
            log.push_back(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
        }
        return log;
    }
};

TEST_F(ProfileScreenTest, SignedOutVisitorGetsThePulsingSignInCardWhichStopsWhenTapped) {
    open(QStringLiteral("/profile?showLoginGuide=true"));
    ASSERT_TRUE(findVisible(QStringLiteral("profile-sign-in-card")));
    EXPECT_TRUE(page()->isPulsing());
    // Searches all children rather than just the visible ones: the entries for signed-in users
    // must not exist at all, and being hidden would not be enough.
    EXPECT_TRUE(root->findChildren<QWidget*>(QStringLiteral("profile-logout-entry")).isEmpty());
    EXPECT_TRUE(root->findChildren<QWidget*>(QStringLiteral("profile-rate-speed-entry")).isEmpty());
    // Without an account there is no device count to show, so the entry carries a general text;
    // the signed-in test below expects the number instead.
    EXPECT_EQ(findVisible<ListTile>(QStringLiteral("profile-devices-entry"))->data().subtitle, QStringLiteral("View Details"));
    click(findVisible(QStringLiteral("profile-sign-in-card")));
    EXPECT_FALSE(page()->isPulsing());
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(ProfileScreenTest, AccountCardShowsTheAccountAndCopiesTheWholeId) {
    signedIn();
    // Membership and devices are loaded before the page opens, so that the status chip and the
    // device count checked below have data behind them.
    drive(provider->refreshMembership());
    drive(provider->loadDevices());
    open();
    EXPECT_EQ(shownText("profile-name"), QStringLiteral("ada"));
    // The value is wrapped by isolated() so that it keeps its own direction inside a right-to-left
    // sentence. The expected text needs the same wrapping, or the comparison would fail on
    // invisible characters.
    EXPECT_EQ(shownText("profile-account-line"), QStringLiteral("Email: ") + isolated(QStringLiteral("ada@example.test")));
    EXPECT_EQ(shownText("profile-user-id-text"), QStringLiteral("User ID: ") + isolated(provider->userId()));
    // The first ten characters are the length of a yyyy-MM-dd date, so the time of day is not
    // expected on the card.
    EXPECT_EQ(shownText("profile-registered"), QStringLiteral("Registered: ") + isolated(provider->registrationDate()->left(10)));
    EXPECT_EQ(findVisible<Badge>(QStringLiteral("profile-status-chip"))->text(), QStringLiteral("MEMBER"));
    EXPECT_EQ(findVisible<ListTile>(QStringLiteral("profile-devices-entry"))->data().subtitle, QStringLiteral("1"));
    click(findVisible(QStringLiteral("profile-user-id")));
    // The clipboard gets the bare id, without the "User ID: " label and without the isolation
    // marks of the text on screen.
    EXPECT_EQ(ui::Clipboard::text(), provider->userId());
    EXPECT_TRUE(messageShown(QStringLiteral("UID copied to clipboard")));
}

TEST_F(ProfileScreenTest, RefreshRunsItsStepsInOrderAndCachesTheTicketsForTheSupportDot) {
    // Kept as a reference: the ticket pushed next has to land in the account the fake service
    // answers from, not in a copy.
    auto& account = signedIn();
    account.tickets.push_back({{"id", 7}, {"subject", "Slow"}, {"status", "admin_responded"},
                               {"responses", Json::array({{{"from", "admin"}, {"time", "2023-11-14T10:00:00Z"}, {"text", "Try Tokyo"}}})}});
    open();
    // The answered ticket already waits at the service, yet opening the page shows no dot. That
    // makes the dot seen later a result of the refresh.
    EXPECT_TRUE(root->findChildren<QWidget*>(QStringLiteral("profile-support-unread")).isEmpty());
    // Sign-in and page opening send requests of their own. Counting from here keeps them out of
    // the log, where they could otherwise be found first and spoil the order checks.
    const std::size_t before = service.requests().size();
    click(findVisible(QStringLiteral("profile-refresh")));
    // The dot depends on the tickets, the last step compared below, so once it shows, the log
    // holds the earlier steps as well.
    ASSERT_TRUE(waitUntil([&] { return !root->findChildren<QWidget*>(QStringLiteral("profile-support-unread")).isEmpty(); }));
    const std::vector<QString> log = requestLog(before);
    // Gives the index of the first matching request. A request that was not sent fails here under
    // its own name and yields the log's size, which is larger than any real index.
    const auto at = [&](const char* what) {
        const auto found = std::find(log.begin(), log.end(), QString::fromLatin1(what));
        EXPECT_NE(found, log.end()) << what;
        return found - log.begin();
    };
    // Each step is compared with its neighbour, and together the pairs prove the whole order. The
    // member path occurs twice with different methods, which is why the log lines include the
    // method.
    EXPECT_LT(at("POST /v1/user"), at("GET /v1/member"));
    EXPECT_LT(at("GET /v1/member"), at("POST /v1/device"));
    EXPECT_LT(at("POST /v1/device"), at("GET /v1/affiliate"));
    EXPECT_LT(at("GET /v1/affiliate"), at("POST /v1/member"));
    EXPECT_LT(at("POST /v1/member"), at("GET /v1/ticket"));
    // Stops the test on an empty cache, because the next line dereferences the optional.
    ASSERT_TRUE(settings->cachedSupportTickets());
    EXPECT_EQ(settings->cachedSupportTickets()->size(), 1u);
}

TEST_F(ProfileScreenTest, LogoutAsksOnceAndSignsOut) {
    signedIn();
    open();
    click(findVisible(QStringLiteral("profile-logout-entry")));
    settleUi(20, 20ms);
    EXPECT_EQ(shownText("logout-message"), QStringLiteral("Are you sure you want to logout?"));
    // Looked up once and kept, so that both clicks reach the same button without a second search
    // in a dialog that is already closing.
    auto* confirm = findVisible(QStringLiteral("logout-confirm"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);  // the dialog is still fading out
    ASSERT_TRUE(messageShown(QStringLiteral("Logged out successfully")));
    EXPECT_FALSE(provider->isAuthenticated());
    // The count must be exactly one: two would mean that the second click started another
    // sign-out, and zero that the device was left registered.
    EXPECT_EQ(requestsUnder("DELETE", "/v1/device/"), 1u) << "one sign-out, and this computer is revoked at the service";
    EXPECT_TRUE(findVisible(QStringLiteral("profile-sign-in-card")));
}

TEST_F(ProfileScreenTest, LogoutWhoseRevocationFailedWarnsInsteadOfReportingSuccess) {
    signedIn();
    // Matched by prefix because the device's id follows in the path. The text of this 500 answer
    // has to reappear in the warning behind "Logged out locally; ".
    service.onPrefix(Route{"DELETE", QStringLiteral("/v1/device/")},
                     [](const RecordedRequest&) { return FakeService::json(500, QStringLiteral("Revocation is down")); });
    open();
    click(findVisible(QStringLiteral("profile-logout-entry")));
    settleUi(20, 20ms);
    click(findVisible(QStringLiteral("logout-confirm")));
    ASSERT_TRUE(messageShown(QStringLiteral("Logged out locally; Revocation is down")));
    EXPECT_FALSE(provider->isAuthenticated()) << "the local sign-out still happens";
}

TEST_F(ProfileScreenTest, GuestLogoutWarnsOfTheDataAndRevokesNothing) {
    // The guest account has no email address, hence the "Not available" expected on the account
    // line below.
    ASSERT_TRUE(drive(provider->ensureGuestAccount()));
    open();
    EXPECT_EQ(shownText("profile-name"), QStringLiteral("Guest"));
    EXPECT_EQ(shownText("profile-account-line"), QStringLiteral("Email: ") + isolated(QStringLiteral("Not available")));
    click(findVisible(QStringLiteral("profile-logout-entry")));
    settleUi(20, 20ms);
    EXPECT_TRUE(shownText("logout-message").startsWith(QStringLiteral("Your data is stored on this device only.")));
    auto* confirm = findVisible(QStringLiteral("logout-confirm"));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(messageShown(QStringLiteral("Logged out successfully")));
    // The success message is the same as for a signed-in account, so the request count is what
    // shows that a guest's sign-out does not contact the service about a device.
    EXPECT_EQ(requestsUnder("DELETE", "/v1/device/"), 0u);
}

TEST_F(ProfileScreenTest, SupportWhileSignedOutSendsToTheSignInGuide) {
    open();
    click(findVisible(QStringLiteral("profile-support-entry")));
    EXPECT_TRUE(messageShown(QStringLiteral("Please login to continue")));
    // The visitor ends up on the same page, now with the parameter that makes the sign-in card
    // pulse.
    EXPECT_EQ(router->location(), QStringLiteral("/profile?showLoginGuide=true"));
}

TEST_F(ProfileScreenTest, ThemeSwitchAndLanguagePickerChangeTheStoreAndTheCatalogue) {
    open();
    auto* themeSwitch = findVisible<ThemeSwitch>(QStringLiteral("profile-theme-switch"));
    ASSERT_TRUE(themeSwitch);
    // The starting theme is read rather than assumed, and the expectations are derived from it.
    // Starting light, for example, wasDark is false and the toggle must store dark.
    const bool wasDark = themeSwitch->isDark();
    click(themeSwitch->toggle());
    EXPECT_EQ(settings->themeMode(), wasDark ? ThemeMode::light : ThemeMode::dark);
    EXPECT_NE(themeSwitch->isDark(), wasDark);
    // Only the label of the other theme takes taps.
    const auto label = [&](bool dark) { return findVisible(dark ? QStringLiteral("profile-theme-dark") : QStringLiteral("profile-theme-light")); };
    // After the toggle the current theme is the opposite of wasDark. Starting light, label(true)
    // is now the dark label and changes nothing, while label(false) below brings light back.
    click(label(!wasDark));
    EXPECT_EQ(settings->themeMode(), wasDark ? ThemeMode::light : ThemeMode::dark) << "the current theme's label does nothing";
    click(label(wasDark));
    EXPECT_EQ(settings->themeMode(), wasDark ? ThemeMode::dark : ThemeMode::light);
    EXPECT_EQ(themeSwitch->isDark(), wasDark);
    // The app root applies the stored theme; here the theme is set as it would.
    auto* languageTile = findVisible<ListTile>(QStringLiteral("profile-language-tile"));
    ASSERT_TRUE(languageTile);
    // Set without animation, because the tile is rendered straight afterwards and a running
    // transition would give a colour between the two themes.
    ActiveTheme::instance().setTheme(darkTheme(), ui::Animate::No);
    // Inside the card's border, outside its icon box: the card's own colour.
    const QPoint ground(3, languageTile->height() / 2);
    EXPECT_EQ(test::render(*languageTile).pixelColor(ground).rgb(), darkTheme().cardColor.rgb()) << "the page's tiles follow the theme unbuilt";
    // The theme is held by one shared instance, so it is put back before the language steps rather
    // than left dark for later code.
    ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);

    click(findVisible(QStringLiteral("profile-language-tile")));
    settleUi(30, 20ms);
    click(findVisible(QStringLiteral("language-option-de")));
    // Waits for the catalogue's locale, not just the stored one, so the whole path is covered:
    // sheet, store, changed signal, then the connection made in SetUp().
    ASSERT_TRUE(waitUntil([&] { return scope->locale().languageCode() == QStringLiteral("de"); }));
    EXPECT_EQ(store->getString(kPrefix + QStringLiteral("app_language")), QStringLiteral("de"));
    settleUi(30, 20ms);
    EXPECT_TRUE(ui::OverlayHost::of(root.get())->modals().isEmpty()) << "the choice closes the sheet";
    // Looked up again because the language change builds the tile anew; the pointer taken earlier
    // in the test may no longer be valid.
    EXPECT_EQ(findVisible<ListTile>(QStringLiteral("profile-language-tile"))->data().subtitle, QStringLiteral("Deutsch"));
    EXPECT_EQ(findVisible<ListTile>(QStringLiteral("profile-language-tile"))->data().title, QStringLiteral("Sprache"))
        << "the tile built anew reads the new catalogue";
    EXPECT_EQ(shownText("profile-sign-in-prompt"), catalogueOf(root.get())->authenticationRequiredFull());
    // Guards the check above, which compares the label with the catalogue itself and would also
    // pass if German fell back to the English text.
    EXPECT_NE(catalogueOf(root.get())->authenticationRequiredFull(), QStringLiteral("Authentication required for full access"));

    click(findVisible(QStringLiteral("profile-language-tile")));
    settleUi(30, 20ms);
    click(findVisible(QStringLiteral("language-option-system")));
    ASSERT_TRUE(waitUntil([&] { return !settings->locale(); }));
    // Following the system is stored as the absence of the key, not as a value of its own.
    EXPECT_FALSE(store->getString(kPrefix + QStringLiteral("app_language")));
}

TEST_F(ProfileScreenTest, FiveQuickTapsOnTheAboutCardTurnTheServiceLogsOn) {
    open();
    const auto tapAbout = [&] {
        auto* card = findVisible<ExpandableSectionCard>(QStringLiteral("profile-about-entry"));
        // Clicks near the top edge because an opened card is taller: its middle would lie in the
        // contents instead of the header that takes the tap.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 20));
    };
    tapAbout();
    EXPECT_EQ(page()->expandedSection(), QStringLiteral("about"));
    tapAbout();
    EXPECT_EQ(page()->expandedSection(), QString()) << "every tap opens or closes the card";
    clock.advance(2100ms);  // a pause over two seconds starts the count again
    EXPECT_EQ(settings->logTapCount(), 0);
    // Four taps 1.5 seconds apart span well over two seconds in total and still count, so the
    // limit applies to the pause between taps, not to the whole series. The tap after the loop is
    // the fifth.
    for (int tap = 0; tap < 4; ++tap) {
        tapAbout();
        clock.advance(1500ms);
    }
    EXPECT_FALSE(settings->showServiceLogs());
    tapAbout();
    EXPECT_TRUE(settings->showServiceLogs());
    EXPECT_TRUE(messageShown(QStringLiteral("Developer mode activated")));
}

TEST_F(ProfileScreenTest, HomepageOfTheLocalDemoOpensNothing) {
    open();
    click(findVisible(QStringLiteral("profile-homepage-entry")));
    EXPECT_TRUE(messageShown(QStringLiteral("Local demo only — no Tarbeck website is configured.")));
}

TEST_F(ProfileScreenTest, LegalSheetShowsTheServiceTextAsPlainText) {
    open();
    click(findVisible(QStringLiteral("profile-terms-entry")));
    // The text comes from the service after the sheet is requested, so the label is awaited
    // instead of being looked up at once.
    ASSERT_TRUE(waitUntil([&] { return root->findChild<QLabel*>(QStringLiteral("legal-text")) != nullptr; }));
    auto* text = root->findChild<QLabel*>(QStringLiteral("legal-text"));
    EXPECT_EQ(text->text(), QStringLiteral("Use the service fairly."));
    // As plain text, any markup in what the service sends is shown literally instead of being
    // interpreted by the label.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
}

TEST_F(ProfileScreenTest, Screenshots) {
    open(QStringLiteral("/profile?showLoginGuide=true"));
    shootAllLooks(QStringLiteral("profile_signed_out"));
    // Signing in happens while the page is open, so the second set of pictures shows a page that
    // has followed the provider's change.
    signedIn();
    drive(provider->refreshMembership());
    drive(provider->loadDevices());
    settleUi(20, 20ms);
    shootAllLooks(QStringLiteral("profile_signed_in"));
}

}  // namespace
}  // namespace qm::test
