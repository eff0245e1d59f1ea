/*
 * Runs a real Router through guards, redirects, pushes, pops and tab moves, and watches both the
 * navigation state and the drawing. TestPage records what happens to it, while the fixture sets up
 * the routes, a guard driven by signedIn and helpers that find the top page, a tab page or the
 * running transition's picture. A navigation changes the location at once; its fade or slide then
 * needs about 300 ms, so tests advance 320 to see the end or less to look midway. Results of
 * push() arrive through the event loop, so they are checked after events have run.
 */
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/modal_sheet.h"
#include "platform/toolkit/ui/navigator_key.h"
#include "platform/toolkit/ui/page.h"
#include "platform/toolkit/ui/router.h"
#include "platform/toolkit/ui/shell_page.h"
#include "platform/toolkit/ui/tab_stack.h"
#include "platform/toolkit/ui/transition_snapshot.h"
#include "support/paint_counter.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace qm::ui::test {
namespace {

// A page that records what the router did to it.
class TestPage : public Page {
public:
    explicit TestPage(const QString& name, const RouteState& state) : flag(state.queryParameter(QStringLiteral("from"))) {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit;
        field->setObjectName(name + QStringLiteral("-field"));
        // The page filters its field's events to count presses; eventFilter returns false, so the
        // field still gets them.
        field->installEventFilter(this);
        layout->addWidget(field);
    }
    QString flag;
    QLineEdit* field;
    int closedCount = 0;
    int paints = 0;
    QRegion painted;  // all its paints covered
    int presses = 0;  // on the field

protected:
    void closed() override { ++closedCount; }
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        painted += event->region();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        presses += event->type() == QEvent::MouseButtonPress ? 1 : 0;
        return false;
    }
};

Route page(const char* path, const char* name, PageTransition transition) {
    // The name is converted to a QString and captured by value, so the builder can run at a later
    // navigation without relying on the caller's pointer.
    return Route{QString::fromLatin1(path), QString::fromLatin1(name),
                 [n = QString::fromLatin1(name)](const RouteState& s) { return new TestPage(n, s); }, transition, {}};
}

class RouterTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        RouterConfig config;
        config.routes = {
            page("/", "landing", PageTransition::fade()),
            Route{QStringLiteral("/about"), QStringLiteral("about"), {}, PageTransition::none(), QStringLiteral("/dashboard")},
            page("/login", "login", PageTransition::fade()),
            page("/register", "register", PageTransition::fade()),
            page("/wallet", "wallet", PageTransition::slide()),
            ShellRoute{[](TabStack* tabs) {
                           auto* frame = new QWidget;
                           frame->setObjectName(QStringLiteral("shell-frame"));
                           auto* layout = new QVBoxLayout(frame);
                           layout->addWidget(tabs);
                           return frame;
                       },
                       {page("/dashboard", "dashboard", PageTransition::none()),
                        page("/shop", "shop", PageTransition::none()),
                        page("/profile", "profile", PageTransition::none())}},
        };
        config.guard = [this](QWidget* context, const RouteState&, const RouteState& target, Router&) {
            ++guardRuns;
            EXPECT_NE(Router::of(context), nullptr);
            // Whole paths are compared, with letter case: /profile is open, but /profile/x and
            // /Profile are not and lead to /login. /login has to be listed itself, or the redirect
            // to it would be blocked as well.
            static const QStringList open = {"/", "/login", "/register", "/about", "/dashboard", "/shop", "/profile"};
            if (signedIn || open.contains(target.path)) return GuardResult::allow();
            return GuardResult::block([](Router& r) { r.go(QStringLiteral("/login")); });
        };
        config.navigatorKey = &key;
        router = new Router(std::move(config), root.get());
        router->setGeometry(root->rect());
        router->show();
    }

    // TestPage has no Q_OBJECT, so qobject_cast cannot be used. The result is null when another
    // kind of page is on top, such as the shell; tab() reaches the pages inside it.
    TestPage* top() { return dynamic_cast<TestPage*>(router->topPage()); }
    // The snapshot exists only while a transition runs, so null doubles as the sign that no
    // picture is being shown.
    TransitionSnapshot* snapshot() { return router->findChild<TransitionSnapshot*>(); }
    // A press through the window, as a person's lands: on whatever is drawn on top there.
    void pressWindowAt(QWidget* target) {
        const QPoint at = target->mapTo(root.get(), target->rect().center());
        // Sending the click to the window lets Qt find the receiver. Sent straight to the target,
        // it would reach the field even under a transition's picture.
        QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, at);
        processEvents();
    }
    // The wallet page sliding in over the sign-in page, at the start of its slide.
    TestPage* slideInWallet() {
        signedIn = true;
        router->go(QStringLiteral("/login"));
        advance(Millis(320));
        router->push(QStringLiteral("/wallet"));
        return top();
    }
    TestPage* tab(const char* path) {
        auto* shell = qobject_cast<ShellPage*>(router->topPage());
        return shell ? static_cast<TestPage*>(shell->tabs()->page(QString::fromLatin1(path))) : nullptr;
    }

    NavigatorKey key;
    Router* router = nullptr;
    bool signedIn = false;
    int guardRuns = 0;
};

// The first page is the window's first content: a fade from nothing would make the first
// frame a flat colour. A later navigation to the same page fades as its route says.
TEST_F(RouterTest, FirstNavigationPassesTheGuardAndShowsTheLandingPageAtOnce) {
    EXPECT_EQ(key.currentContext(), router);
    router->start();
    EXPECT_EQ(guardRuns, 1);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->objectName(), QStringLiteral("landing"));
    EXPECT_FALSE(router->isTransitioning());
    EXPECT_EQ(snapshot(), nullptr);
    processEvents();
    EXPECT_GE(top()->paints, 1) << "the first frame draws the page itself";

    router->go(QStringLiteral("/login"));
    // Returning to the landing page right away starts a fade of about 300 ms. At 150 ms its
    // opacity lies around one half, and the wide bounds below allow for an uneven curve.
    router->go(QStringLiteral("/"));
    advance(Millis(150));
    ASSERT_NE(snapshot(), nullptr);
    const double midway = snapshot()->movingOpacity();
    EXPECT_GT(midway, 0.3);
    EXPECT_LT(midway, 0.7);
    advance(Millis(170));
    EXPECT_EQ(snapshot(), nullptr) << "the page itself shows once the fade is over";
    EXPECT_FALSE(router->isTransitioning());
}

struct BlockedCase {
    const char* name;
    const char* location;
};

class GuardTest : public RouterTest, public testing::WithParamInterface<BlockedCase> {};

TEST_P(GuardTest, SignedOutIsSentToLoginAndThePageIsNeverBuilt) {
    router->go(QStringLiteral("/dashboard"));
    // The spy starts after the first move, so it counts just the change from /dashboard to /login.
    // A blocked target that showed up briefly as the location would make it two.
    QSignalSpy changes(router, &Router::locationChanged);
    router->go(QString::fromLatin1(GetParam().location));
    advance(Millis(320));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    EXPECT_EQ(top()->objectName(), QStringLiteral("login"));
    ASSERT_EQ(changes.count(), 1) << "the blocked target never became the location";
}

INSTANTIATE_TEST_SUITE_P(Protected, GuardTest,
                         testing::Values(BlockedCase{"wallet", "/wallet"}, BlockedCase{"deeperThanAPublicPath", "/profile/x"},
                                         BlockedCase{"otherLetterCase", "/Profile"}, BlockedCase{"unknownPath", "/nowhere"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RouterTest, RedirectRouteContinuesAtItsTarget) {
    router->go(QStringLiteral("/about"));
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
    EXPECT_EQ(router->currentState().name, QStringLiteral("dashboard"));
}

TEST_F(RouterTest, RedirectChainsUpToTheLimitSucceedAndOneMoreFails) {
    RouterConfig config;
    config.routes = {page("/0", "end", PageTransition::none())};
    for (int i = 1; i <= 6; ++i) {
        // The pointer from qPrintable is valid only until the end of this statement; page() copies
        // the text before that.
        config.routes.push_back(page(qPrintable(QStringLiteral("/%1").arg(i)), "hop", PageTransition::none()));
    }
    // Each hop's guard sends it one step down: "/n" reaches "/0" after n redirects.
    config.guard = [](QWidget*, const RouteState&, const RouteState& target, Router&) {
        const int n = target.path.mid(1).toInt();
        if (n == 0) return GuardResult::allow();
        // From /5 the path is 4, 3, 2, 1, 0: five redirects, which is the limit. From /6 a sixth
        // would be needed, and the router shows its error page in place of a target.
        return GuardResult::block([n](Router& r) { r.go(QStringLiteral("/%1").arg(n - 1)); });
    };
    // This is a stack object with a parent. It is destroyed at the end of the test, before the
    // root, and takes itself off the parent's list of children, so it is not deleted twice.
    Router chained(std::move(config), root.get());
    QSignalSpy failures(&chained, &Router::navigationFailed);
    chained.go(QStringLiteral("/5"));
    EXPECT_EQ(chained.location(), QStringLiteral("/0"));
    EXPECT_EQ(failures.count(), 0);
    chained.go(QStringLiteral("/6"));
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(chained.topPage()->objectName(), QStringLiteral("router-error"));
}

TEST_F(RouterTest, PushSlidesInFromTheRightAndPopAnswersThePushedResult) {
    signedIn = true;
    router->go(QStringLiteral("/profile"));
    QVariant popped;
    int completions = 0;
    // Declared after the locals the callback writes to, so it is destroyed first and ends the
    // connection before they go.
    QObject ctx;
    QCoro::connect(router->push(QStringLiteral("/wallet")), &ctx, [&](QVariant v) {
        popped = v;
        ++completions;
    });
    auto* wallet = top();
    ASSERT_EQ(wallet->objectName(), QStringLiteral("wallet"));
    advance(Millis(150));
    ASSERT_NE(snapshot(), nullptr);
    EXPECT_GT(snapshot()->movingOffset().x(), 0);
    EXPECT_LT(snapshot()->movingOffset().x(), 400);
    pressWindowAt(wallet->field);
    EXPECT_EQ(wallet->presses, 0) << "a press during the slide lands on nothing";
    advance(Millis(170));
    EXPECT_EQ(snapshot(), nullptr);
    EXPECT_EQ(wallet->geometry(), router->rect());
    EXPECT_TRUE(router->canPop());
    EXPECT_TRUE(wallet->isVisible());

    // Leaving happens in two steps. The result, the location and closed() come with the pop, while
    // the widget lives on until its slide is over.
    QPointer<TestPage> guard(wallet);
    router->pop(42);
    processEvents();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(popped.toInt(), 42);
    EXPECT_EQ(router->location(), QStringLiteral("/profile"));
    EXPECT_EQ(wallet->closedCount, 1);
    advance(Millis(150));
    ASSERT_FALSE(guard.isNull()) << "still sliding out";
    ASSERT_NE(snapshot(), nullptr);
    EXPECT_GT(snapshot()->movingOffset().x(), 0);
    advance(Millis(200));
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(router->canPop());
}

// A transition draws pictures of the pages grabbed once; it no longer draws the pages
// themselves on each of its frames.
TEST_F(RouterTest, TransitionsDrawThePagesOnceNotOnEveryFrame) {
    signedIn = true;
    router->go(QStringLiteral("/login"));
    advance(Millis(320));
    auto* covered = top();

    struct Move {
        const char* name;
        std::function<void()> run;
    };
    const Move moves[] = {
        {"push slides in", [this] { router->push(QStringLiteral("/wallet")); }},
        {"pop slides out", [this] { router->pop(); }},
        {"go fades in", [this] { router->go(QStringLiteral("/register")); }},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        // The count of the page being left is taken before the move, because its picture may be
        // grabbed inside run().
        const int before = covered->paints;
        move.run();
        auto* shown = top();
        const int shownBefore = shown->paints;
        int frames = 0;
        // 18 frames of 16 ms make 288 ms, just short of the transition's end. At least 15 of them
        // have to show the picture, so the paint limits below cover nearly the whole run.
        for (int i = 0; i < 18; ++i) {
            advance(Millis(16));
            frames += snapshot() ? 1 : 0;
        }
        EXPECT_GE(frames, 15);
        EXPECT_LE(shown->paints - shownBefore, 1) << "drawn for its picture only";
        // Read before the last advance: a page left by pop or go is deleted when the transition is
        // over.
        EXPECT_LE(covered->paints - before, 1);
        advance(Millis(100));
        ASSERT_EQ(snapshot(), nullptr);
        EXPECT_GE(shown->paints - shownBefore, 1) << "drawn itself once the transition is over";
        pressWindowAt(shown->field);
        EXPECT_EQ(shown->presses, 1) << "and pressed where it shows";
        covered = shown;
    }
}

// What a page gains during its transition (a list that has loaded) shows before the end,
// drawn once into the picture, not on every frame after.
TEST_F(RouterTest, APageThatChangesDuringItsTransitionIsDrawnAgainOnce) {
    auto* wallet = slideInWallet();
    // The list sits in a scroll area: what it gains lays out the list alone, not the page.
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    wallet->layout()->addWidget(scroll);
    advance(Millis(64));
    // The first 64 ms let the added scroll area settle, so only what the new row causes is counted
    // from here.
    const int pagePaints = wallet->paints;
    auto* loaded = new QLabel(QStringLiteral("loaded"));
    const qm::test::PaintCounter row(loaded);
    rows->addWidget(loaded);
    advance(Millis(64));
    EXPECT_EQ(row.paints, 1) << "the new row shows before the transition ends";
    advance(Millis(96));
    EXPECT_EQ(row.paints, 1) << "still, it is not drawn again";
    EXPECT_LE(wallet->paints, pagePaints + 1);
    // 64 + 64 + 96 = 224 ms have passed, so the slide is still running and the counts do not
    // include the page drawing itself at the end.
    ASSERT_NE(snapshot(), nullptr);
}

// A spinner on a coming page turns during the slide at the cost of the spinner: the page
// around it is not drawn again on its frames.
TEST_F(RouterTest, AnAnimationOnAComingPageRedrawsOnlyItsWidget) {
    auto* wallet = slideInWallet();
    auto* spinner = new QWidget;
    spinner->setFixedSize(24, 24);
    wallet->layout()->addWidget(spinner);
    auto* turning = new AnimationController(Millis(1000), spinner);
    turning->forward();
    advance(Millis(32));
    // Adding the spinner can repaint the whole page. The region is cleared once that has had time
    // to happen, so it gathers only what the turning causes.
    wallet->painted = QRegion();
    const qm::test::PaintCounter turns(spinner);
    advance(Millis(160));
    ASSERT_NE(snapshot(), nullptr);
    EXPECT_GE(turns.paints, 5) << "the spinner is drawn on the slide's frames";
    // The painted region is in page coordinates, so the spinner's rectangle is mapped into them.
    // The check for a non-empty region matters, since an empty one would pass the subtraction
    // without proving anything.
    const QRect spinnerArea(spinner->mapTo(wallet, QPoint()), spinner->size());
    EXPECT_FALSE(wallet->painted.isEmpty());
    EXPECT_TRUE(wallet->painted.subtracted(spinnerArea).isEmpty())
        << "the page is drawn only under the spinner, not around it";
}

TEST_F(RouterTest, PushedPageReplacedByGoAnswersNothing) {
    signedIn = true;
    router->go(QStringLiteral("/shop"));
    // Starts out valid, so an invalid value at the end shows that the push was answered, and with
    // nothing.
    QVariant popped = 1;
    QObject ctx;
    QCoro::connect(router->push(QStringLiteral("/wallet")), &ctx, [&](QVariant v) { popped = v; });
    router->go(QStringLiteral("/login"));
    processEvents();
    EXPECT_FALSE(popped.isValid());
}

TEST_F(RouterTest, TabPagesKeepTheirStateAcrossTabMovesAndPushedPages) {
    signedIn = true;
    router->go(QStringLiteral("/dashboard"));
    // Kept to compare later: the same pointer and the typed text show that the page was not built
    // anew while another tab or the wallet covered it.
    TestPage* dashboard = tab("/dashboard");
    dashboard->field->setText(QStringLiteral("typed"));
    router->go(QStringLiteral("/shop"));
    EXPECT_FALSE(router->isTransitioning()) << "tabs switch without a transition";
    router->push(QStringLiteral("/wallet"));
    advance(Millis(320));
    router->pop();
    advance(Millis(320));
    router->go(QStringLiteral("/dashboard"));
    EXPECT_EQ(tab("/dashboard"), dashboard);
    EXPECT_EQ(dashboard->field->text(), QStringLiteral("typed"));
    EXPECT_EQ(dashboard->closedCount, 0);
}

TEST_F(RouterTest, QueryFlagsAreReadExactly) {
    router->go(QStringLiteral("/register?from=purchase"));
    EXPECT_EQ(top()->flag, QStringLiteral("purchase"));
    EXPECT_EQ(router->currentState().path, QStringLiteral("/register"));
    // top() is read again after each go, because the page on top may be a new one. The capital
    // letter must survive into the flag, which then differs from the lower-case word.
    router->go(QStringLiteral("/register?from=Purchase"));
    EXPECT_NE(top()->flag, QStringLiteral("purchase"));
    router->go(QStringLiteral("/profile?showLoginGuide=true"));
    EXPECT_EQ(router->currentState().queryParameter(QStringLiteral("showLoginGuide")), QStringLiteral("true"));
    EXPECT_EQ(tab("/profile")->routeState().queryParameter(QStringLiteral("showLoginGuide")), QStringLiteral("true"));
}

TEST_F(RouterTest, NavigationDuringATransitionEndsOnTheLastTarget) {
    signedIn = true;
    router->go(QStringLiteral("/"));
    router->push(QStringLiteral("/wallet"));
    advance(Millis(50));
    router->go(QStringLiteral("/login"));
    advance(Millis(50));
    // The wallet's slide and then the sign-in fade are each interrupted after 50 ms; the long wait
    // that follows gives the pages left behind time to go.
    router->go(QStringLiteral("/dashboard"));
    advance(Millis(400));
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
    // Only direct children count. The shell is a page that holds the tab pages deeper down, and a
    // recursive search would find those too.
    const auto pages = router->findChildren<Page*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(pages.size(), 1) << "left pages are gone";
    EXPECT_TRUE(pages.first()->isVisible());
    EXPECT_EQ(pages.first()->geometry(), router->rect());
}

TEST_F(RouterTest, PopClosesAnOpenSheetBeforeAnyPage) {
    signedIn = true;
    router->go(QStringLiteral("/dashboard"));
    router->push(QStringLiteral("/wallet"));
    advance(Millis(320));
    QVariant sheetResult;
    QObject ctx;
    QCoro::connect(showModalSheet(router, new QLabel(QStringLiteral("sheet"))), &ctx, [&](QVariant v) { sheetResult = v; });
    advance(Millis(300));
    // The value goes to the sheet because it is the topmost thing to close; the wallet stays where
    // it is and the location does not change.
    router->pop(QStringLiteral("chosen"));
    processEvents();
    EXPECT_EQ(sheetResult.toString(), QStringLiteral("chosen"));
    EXPECT_EQ(router->location(), QStringLiteral("/wallet"));
}

// A page leaving on its own (after a success pause) while a dialog opened over it leaves, and
// the dialog stays; only the top page can leave so.
TEST_F(RouterTest, PopPageLeavesThePageUnderAnOpenSheet) {
    signedIn = true;
    router->go(QStringLiteral("/dashboard"));
    auto* dashboard = top();
    QVariant popped;
    QObject ctx;
    QCoro::connect(router->push(QStringLiteral("/wallet")), &ctx, [&](QVariant v) { popped = v; });
    advance(Millis(320));
    auto* wallet = top();
    bool sheetClosed = false;
    QCoro::connect(showModalSheet(router, new QLabel(QStringLiteral("notice"))), &ctx, [&](QVariant) { sheetClosed = true; });
    advance(Millis(300));

    router->popPage(dashboard, true);
    processEvents();
    EXPECT_EQ(router->location(), QStringLiteral("/wallet")) << "a page below the top does not leave";
    // popPage names its page instead of closing whatever is on top, so the wallet leaves with the
    // sheet still open and its push is answered with true.
    router->popPage(wallet, true);
    processEvents();
    EXPECT_EQ(popped.toBool(), true);
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
    EXPECT_FALSE(sheetClosed);
    router->popPage(top(), true);
    processEvents();
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard")) << "the last page stays";
}

}  // namespace
}  // namespace qm::ui::test
