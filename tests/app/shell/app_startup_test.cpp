/*
 * Runs AppStartup against a fake host and checks the order of its steps and how it reads the
 * host's answers. The rig gives it three service callbacks that add their names to the same list
 * as the channel reply, so a single comparison covers host and services together. Some of what the
 * tests read lives outside the rig: the image cache, the trace marks, the installed clock and the
 * direct-build flag. A test that depends on such state sets it up first.
 */
#include "app/connection/core_channel_client.h"
#include "app/service/distribution_channel.h"
#include "app/shell/app_startup.h"
#include "common/startup_trace.h"
#include "platform/toolkit/app_context.h"
#include "platform/toolkit/plugin_registry.h"
#include "platform/toolkit/ui/asset_image.h"
#include "tests/app/connection_core/fake_host.h"

#include <QCoroTask>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace qm {
namespace {

// A host that records what App asks of it, and a service layer that records its steps, in
// one log so the order shows.
struct StartupRig {
    StartupRig() {
        host.serveStatus();
        // The start-up waits for a frame to be painted, so the view needs a size and has to be
        // shown; one test hides it again to hold that frame back.
        view.resize(320, 200);
        view.show();
    }

    // The host's answer, logged when App asks.
    void answerChannel(toolkit::Value value) {
        // The callback keeps a pointer to the rig and its own copy of the value, so the rig must
        // stay at the same address for as long as the host may call it. Replies scripted through
        // `host.answer` instead leave no entry in `steps`.
        host.replies[QStringLiteral("getDistributionChannel")] = [this, value](toolkit::MethodReply& reply) {
            steps.push_back("getDistributionChannel");
            reply.success(value);
        };
    }

    // The order of the three callbacks follows the fields of AppStartup::Services. The first logs
    // twice, on entry and again once the awaited frame has come, which shows what ran in between.
    AppStartup::Services services() {
        return {
            [this](Shared<void> firstFrame) -> QCoro::Task<> {
                steps.push_back("initializeService");
                co_await firstFrame;
                steps.push_back("firstFrame");
            },
            [this]() -> QCoro::Task<> {
                steps.push_back("ensureStarted");
                co_return;
            },
            [this](CoreChannelClient&) -> QWidget* {
                steps.push_back("buildRoot");
                // A root's first frame is the first paint of what it holds.
                auto* root = new QWidget;
                // The label is parented to the root, which deletes it, and it gives the root
                // something to paint.
                new QLabel(QStringLiteral("landing"), root);
                return root;
            },
        };
    }

    // Runs the start-up until it ends; `meanwhile` runs while it waits for the first frame.
    void runStartup(const std::function<void()>& meanwhile = [] {}) {
        toolkit::AppContext context(host.app, plugins, view);
        AppStartup startup(context, services());
        bool done = false;
        // The lambda captures nothing and takes its references as parameters: the closure is gone
        // after this statement, while the parameters live on in the coroutine frame. The returned
        // task is dropped, so the end of the run is seen through `done`.
        [](AppStartup& s, bool& finished) -> QCoro::Task<> {
            co_await s.run();
            finished = true;
        }(startup, done);
        test::settle();
        meanwhile();
        // At most 50 rounds, so a start-up that hangs fails the assertion below instead of
        // blocking the test run. The assertion leaves this method only; the caller's own checks
        // still run.
        for (int i = 0; i < 50 && !done; ++i) test::settle();
        ASSERT_TRUE(done);
    }

    test::FakeHost host;
    toolkit::PluginRegistry plugins;
    QWidget view;
    std::vector<std::string> steps;
};

TEST(AppStartup, ShowsTheRootBeforeTheServiceOpensItsStores) {
    StartupRig rig;
    rig.answerChannel(QStringLiteral("direct"));
    rig.runStartup();

    EXPECT_EQ(rig.host.listens, 1) << "the status events are subscribed before the first frame";
    // `buildRoot` comes between the two entries of the first service callback: its part before the
    // await runs before the root exists, the rest after the paint.
    EXPECT_EQ(rig.steps, (std::vector<std::string>{"getDistributionChannel", "initializeService", "buildRoot",
                                                   "firstFrame", "ensureStarted"}));
    EXPECT_EQ(ui::ImageCache::instance().maximumBytes(), AppStartup::kImageCacheBytes);
    const auto& marks = StartupTrace::instance().marks();
    EXPECT_TRUE(marks.count(QStringLiteral("main()")));
    EXPECT_TRUE(marks.count(QStringLiteral("storage ready")));
}

TEST(AppStartup, AWindowNeverPaintedHoldsTheStoresBackOnlyForALimit) {
    // Declared before the rig, so it is destroyed after everything in the rig that might still
    // hold its timers.
    VirtualClock clock;
    Clock::setInstance(&clock);
    StartupRig rig;
    rig.view.hide();
    rig.answerChannel(QStringLiteral("direct"));
    rig.runStartup([&] {
        // Stops 50 ms short of the limit, where `buildRoot` must still be the last step; the next
        // 50 ms reach the limit exactly and let the start-up go on without a paint.
        test::advance(clock, AppStartup::kFirstFrameLimit - Millis(50));
        EXPECT_EQ(rig.steps.back(), "buildRoot");
        test::advance(clock, Millis(50));
    });
    EXPECT_EQ(rig.steps.back(), "ensureStarted");
}

// `script` prepares the host before the run, and `direct` is what isDirectBuild() must say
// afterwards.
struct ChannelCase {
    const char* name;
    std::function<void(test::FakeHost&)> script;
    bool direct;
};

// The comparison neither folds case nor trims: "Direct" and "direct " both count as not direct. A
// null value, an error and a host without a reply for the method give the same result.
const ChannelCase kChannelCases[] = {
    {"direct", [](test::FakeHost& h) { h.answer(QStringLiteral("getDistributionChannel"), QStringLiteral("direct")); }, true},
    {"capitalised", [](test::FakeHost& h) { h.answer(QStringLiteral("getDistributionChannel"), QStringLiteral("Direct")); }, false},
    {"trailingBlank", [](test::FakeHost& h) { h.answer(QStringLiteral("getDistributionChannel"), QStringLiteral("direct ")); }, false},
    {"appstore", [](test::FakeHost& h) { h.answer(QStringLiteral("getDistributionChannel"), QStringLiteral("appstore")); }, false},
    {"null", [](test::FakeHost& h) { h.answer(QStringLiteral("getDistributionChannel"), toolkit::Value()); }, false},
    {"error", [](test::FakeHost& h) { h.fail(QStringLiteral("getDistributionChannel")); }, false},
    {"notServed", [](test::FakeHost&) {}, false},
};

class DirectBuildTest : public testing::TestWithParam<ChannelCase> {};

TEST_P(DirectBuildTest, OnlyTheExactAnswerMarksTheDirectBuild) {
    const auto& c = GetParam();
    // A previous direct answer must not linger into this start-up.
    {
        // The flag outlives a rig, so this full run sets it to true first; a false result below
        // then shows that the second run wrote it.
        StartupRig primer;
        primer.answerChannel(QStringLiteral("direct"));
        primer.runStartup();
    }
    StartupRig rig;
    c.script(rig.host);
    rig.runStartup();
    EXPECT_EQ(isDirectBuild(), c.direct);
    EXPECT_EQ(rig.steps.back(), "ensureStarted") << "start-up continues whatever the host answers";
}

INSTANTIATE_TEST_SUITE_P(Answers, DirectBuildTest, testing::ValuesIn(kChannelCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
