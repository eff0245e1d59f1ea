/*
 * Runs the landing page inside a router at "/" and watches when it leaves for "/dashboard". The
 * cases differ in what the service knows before the page is built: prepareService() runs ahead of
 * the state objects, so the fixtures for a returning user store a session there, while the plain
 * fixture begins without one. Each timed test opens the page, moves virtual time on in 50 ms steps
 * and compares the ready checks, the location and the requests the demo backend received. The
 * geometry test calls plain functions, and the screenshot test waits on the real clock for
 * pictures to be decoded.
 */
#include "app/connection/screens/landing_scene.h"
#include "app/connection/screens/landing_screen.h"
#include "app/service/secret_store.h"
#include "support/render.h"
#include "tests/app/connection_screens/screens_fixture.h"

#include <QDir>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class LandingTest : public ScreensFixture {
protected:
    void SetUp() override {
        // Set before the base set-up, which already builds state objects, and unset only after the
        // base tear-down has destroyed the widgets, so nothing in between sees the variable
        // missing.
        qputenv("QM_ASSET_DIR", QM_TEST_SOURCE_DIR);
        ScreensFixture::SetUp();
    }
    void TearDown() override {
        ScreensFixture::TearDown();
        qunsetenv("QM_ASSET_DIR");
    }

    // Opening already costs time: after the router starts, show() settles six steps, so about 300
    // ms of virtual time have passed on the page when it is handed back. The tests' timings have
    // to count these in.
    LandingScreen* open(QSize size = QSize(420, 860)) {
        return static_cast<LandingScreen*>(show([] { return new LandingScreen; }, size, "/"));
    }

    QSet<QString> ready(std::initializer_list<const char*> ids) {
        QSet<QString> set;
        for (const char* id : ids) set.insert(QString::fromLatin1(id));
        return set;
    }
};

// A returning user: the session and the membership were stored by an earlier run.
class ReturningLandingTest : public LandingTest {
protected:
    void prepareService() override {
        signedIn();
        // `secrets` is a bare pointer into the store the current service owns. The entries are
        // copied before that service is replaced, because its store goes with it; `secrets` then
        // points at the copy, which the new service takes over.
        auto restored = std::make_unique<MemorySecretStore>();
        for (auto it = secrets->secrets().cbegin(); it != secrets->secrets().cend(); ++it) ASSERT_TRUE(drive(restored->write(it.key(), it.value())));
        secrets = restored.get();
        api = std::make_unique<ApiService>(*transport);
        drive(api->initializeService(*store, std::move(restored)));
        // The settings store is created after this hook, so it finds the membership as if an
        // earlier run had written it.
        ASSERT_TRUE(drive(store->setString(kPrefix + QStringLiteral("cached_membership"), QStringLiteral(R"({"status":"active"})"))));
    }
};

TEST_F(ReturningLandingTest, VerifiedSessionWithCachedMembershipLeavesAtOnce) {
    auto* page = open();
    settle(2);
    EXPECT_EQ(page->readyChecks(), ready({"app", "simulation", "account", "privacy"}));
    elapse(500ms);
    EXPECT_EQ(location(), QStringLiteral("/dashboard")) << "after the 420 ms fade";
    elapse(2s);
    EXPECT_GE(requestsTo("POST", "/v1/bootstrap"), 1u) << "the start-up goes on in the background";
}

// The same user in a real start-up: the landing's first frame comes before the stored
// sign-in is read.
class ReturningLandingBeforeStoresOpenTest : public ReturningLandingTest {
protected:
    void prepareService() override {
        ReturningLandingTest::prepareService();
        // A shared copy of the entries, since the store they come from is gone by the time the
        // opening task reads them.
        auto stored = std::make_shared<QHash<QString, QString>>(secrets->secrets());
        secrets = nullptr;  // it went with the service it was handed to
        api = std::make_unique<ApiService>(*transport);
        // Started but not driven to its end: the store is opened only after `opening` completes,
        // which the test does later. Driving it here would wait for something that cannot happen
        // during set-up.
        initializing = Shared<void>::run(api->initializeService(*store, openSecretStoreAfter(opening, [stored]() -> QCoro::Task<std::unique_ptr<SecretStore>> {
            auto held = std::make_unique<MemorySecretStore>();
            for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
                auto writing = held->write(it.key(), it.value());
                (void)co_await std::move(writing);
            }
            co_return held;
        })));
    }

    Shared<void> opening;
    Shared<void> initializing;
};

TEST_F(ReturningLandingBeforeStoresOpenTest, WaitsForTheStoredSignInThenLeavesAtOnce) {
    auto* page = open();
    // Up to the first location check about 900 ms pass: 300 in open(), 100 here and 500 below.
    // That is well beyond the 420 ms fade, so a page that did not wait for the sign-in would have
    // left by then.
    settle(2);
    elapse(500ms);
    EXPECT_EQ(location(), QStringLiteral("/"));
    EXPECT_FALSE(page->readyChecks().contains(QStringLiteral("account"))) << "no check runs before the sign-in is known";
    EXPECT_EQ(requestsTo("POST", "/v1/bootstrap"), 0u);

    opening.complete();
    settle(2);
    EXPECT_EQ(page->readyChecks(), ready({"app", "simulation", "account", "privacy"}));
    elapse(500ms);
    EXPECT_EQ(location(), QStringLiteral("/dashboard")) << "the signed-in way, without the start-up's checks";
}

TEST_F(LandingTest, NewUserWaitsForStartUpAndAccountChecksThenLeaves) {
    auto* page = open();
    // The router may delete the page when it leaves, so the loop also ends when the guard turns
    // null. It gives up after 200 steps, 10 s of virtual time.
    QPointer<LandingScreen> guard(page);
    for (int i = 0; i < 200 && guard && location() == QStringLiteral("/"); ++i) settle(1);
    EXPECT_EQ(location(), QStringLiteral("/dashboard"));
    EXPECT_EQ(requestsTo("POST", "/v1/auth/register"), 1u) << "one silent guest account";
    EXPECT_TRUE(provider->isAuthenticated());
}

TEST_F(LandingTest, ChecksTurnReadyInTurnAndPrivacyNeedsProductsAndBonuses) {
    auto* page = open();
    settle(1);
    EXPECT_TRUE(page->readyChecks().contains(QStringLiteral("app")));
    EXPECT_TRUE(page->readyChecks().contains(QStringLiteral("simulation")));
    QSet<QString> seen;
    // The location is tested before the page is touched, as the page may not outlive the change of
    // route. `seen` therefore ends as the last set read while the page was still up.
    for (int i = 0; i < 200 && location() == QStringLiteral("/"); ++i) {
        seen = page->readyChecks();
        settle(1);
    }
    EXPECT_EQ(seen, ready({"app", "simulation", "account", "privacy"}));
}

TEST_F(LandingTest, StartUpPastEightSecondsLeavesAndTheAccountChecksRunWhenItEnds) {
    // The start-up's bootstrap runs into its 8 s limit, then its key check takes 5 s more.
    service.on({"POST", "/v1/bootstrap"}, [this](const RecordedRequest& request) { return backend->answer(request).after(20s); });
    service.on({"GET", "/v1/ed25519.pub"}, [this](const RecordedRequest& request) { return backend->answer(request).after(5s); });
    auto* page = open();
    // With the 300 ms from open() this stands at about 7.8 s, just short of the limit. The further
    // second below makes 8.8 s, past 8 s plus the 420 ms fade.
    elapse(7500ms);
    EXPECT_EQ(location(), QStringLiteral("/"));
    EXPECT_EQ(page->readyChecks(), ready({"app", "simulation"}));
    elapse(1s);
    EXPECT_EQ(location(), QStringLiteral("/dashboard")) << "8 s and the fade";
    EXPECT_EQ(requestsTo("POST", "/v1/auth/register"), 0u);
    // At most 600 steps, 30 s of virtual time, while the start-up needs about 13 s: 8 s for the
    // bootstrap and 5 s for the key.
    EXPECT_TRUE(settleUntil([&] { return requestsTo("POST", "/v1/auth/register") == 1u; }, 600))
        << "the guest account once the start-up ended";
}

TEST_F(LandingTest, GeometryAndDecodeSizesFollowTheWindow) {
    EXPECT_EQ(landingSceneDecodeWidth(1000, 800, 2), 2843) << "800 x 6688 / 3764 x 2, rounded up";
    // Here the width decides: 4000 x 2 would be 8000, but the result stops at 6688. The hero's
    // 4000 x 2 stops at 5016 in the same way, and its 400.2 is rounded up to 401.
    EXPECT_EQ(landingSceneDecodeWidth(4000, 100, 2), 6688);
    EXPECT_EQ(landingHeroDecodeWidth(400.2, 1), 401);
    EXPECT_EQ(landingHeroDecodeWidth(4000, 2), 5016);
    const LandingGeometry wide = landingGeometry(QSizeF(1000, 600), 300);
    EXPECT_TRUE(wide.wide);
    // Margins of 24 and a gap of 16: the panel ends at 24 + 480 = 504, the hero starts at 520 and
    // ends at 976, 24 short of the window. The panel's 300 is centred in 600, hence y = 150.
    EXPECT_EQ(wide.hero, QRectF(520, 24, 456, 552));
    EXPECT_EQ(wide.panel, QRectF(24, 150, 480, 300));
    EXPECT_FALSE(landingGeometry(QSizeF(719, 600), 300).wide);
    EXPECT_FALSE(landingGeometry(QSizeF(1000, 439), 300).wide);
    const LandingGeometry narrow = landingGeometry(QSizeF(400, 800), 300);
    EXPECT_EQ(narrow.hero.width(), 368);
    EXPECT_EQ(narrow.hero.height(), 360);
}

TEST_F(LandingTest, ScreenshotsWideAndNarrow) {
    // A start-up that takes its time keeps the page up while it is photographed.
    service.on({"POST", "/v1/bootstrap"}, [this](const RecordedRequest& request) { return backend->answer(request).after(20s); });
    auto* page = open(QSize(420, 860));
    // One page is resized for both shots, not opened anew. Each round moves virtual time on by
    // about 800 ms, and the wait for the pictures runs on real time, so the page stays far from
    // the 8 s limit at which it would leave.
    for (const auto& [name, size] : {std::pair{"narrow", QSize(420, 860)}, std::pair{"wide", QSize(1200, 760)}}) {
        resize(size);
        settle(10);
        auto* scene = page->findChild<LandingScene*>();
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->isWide(), size.width() >= 720);
        // Decoding the two large pictures whole is real work on a worker thread, seconds on a
        // busy machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return scene->picturesShown(); }, 30'000));
        for (const char* key : {"landing-icon-status", "landing-check-app", "landing-check-privacy", "landing-scene-image",
                                "landing-hero-image", "landing-version"}) {
            EXPECT_TRUE(page->findChild<QWidget*>(QString::fromLatin1(key))) << key;
        }
        const QImage shot = render(*root);
        EXPECT_FALSE(isBlank(shot));
        shot.save(QStringLiteral("%1/landing_%2.png").arg(test::renderDir(QStringLiteral("screens")), QLatin1String(name)));
    }
}

}  // namespace
}  // namespace qm::test
