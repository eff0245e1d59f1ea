/*
 * Checks the pieces that UI animations are made of: easing curves, the controller that moves a
 * value between 0 and 1, and the animated colour and keyed switcher that run over time. The
 * fixture's advance() moves time forward, with a frame every 16 ms, so expected values are either
 * near a point in the run or exact once a frame has passed its end. Several tests concern
 * whenSettled(), whose waiting code must resume once however the run ends: by completing,
 * stopping, jumping or deletion of the controller.
 */
#include "platform/toolkit/ui/animated_color.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/curve.h"
#include "platform/toolkit/ui/keyed_switcher.h"
#include "platform/toolkit/ui/transition_effect.h"
#include "ui_fixture.h"

#include <QSignalSpy>

namespace qm::ui::test {
namespace {

struct CurveCase {
    const char* name;
    Curve curve;
    double t;
    double expected;
};

class CurveTest : public testing::TestWithParam<CurveCase> {};

TEST_P(CurveTest, MapsProgress) {
    const auto& c = GetParam();
    EXPECT_NEAR(c.curve.transform(c.t), c.expected, 1e-3);
}

// An interval squeezes the curve into part of the run: for 0.2 to 0.8, progress 0.5 becomes (0.5 -
// 0.2) / 0.6 = 0.5, and progress outside gives 0 or 1. A flipped curve at t is 1 minus the
// original at 1 - t, hence the 0.8 for 0.2. The easeOutBack row goes above 1 on purpose, so
// results must not be clamped to 1.
const CurveCase kCurves[] = {
    {"linearMid", Curve::linear(), 0.3, 0.3},
    {"easeInOutIsSymmetric", Curve::easeInOut(), 0.5, 0.5},
    {"easeInOutSlowStart", Curve::easeInOut(), 0.1, 0.0197},
    {"easeOutFastStart", Curve::easeOut(), 0.2, 0.3084},
    {"easeOutCubicFastStart", Curve::easeOutCubic(), 0.5, 0.8751},
    {"easeOutBackOvershoots", Curve::easeOutBack(), 0.7, 1.0831},
    {"endsAreFixed", Curve::easeOutBack(), 1.0, 1.0},
    {"clampsBelowZero", Curve::easeInOut(), -1.0, 0.0},
    {"intervalBeforeBegin", Curve::easeOut().interval(0.2, 0.8), 0.1, 0.0},
    {"intervalAfterEnd", Curve::easeOut().interval(0.0, 0.6), 0.7, 1.0},
    {"intervalInside", Curve::linear().interval(0.2, 0.8), 0.5, 0.5},
    {"flippedEaseIn", Curve::easeIn().flipped(), 0.2, 1 - Curve::easeIn().transform(0.8)},
};

INSTANTIATE_TEST_SUITE_P(Named, CurveTest, testing::ValuesIn(kCurves),
                         [](const auto& info) { return std::string(info.param.name); });

class AnimationControllerTest : public UiFixture {};

TEST_F(AnimationControllerTest, ForwardRunsToOneOverItsDurationAndSettles) {
    AnimationController c(Millis(300));
    QSignalSpy settled(&c, &AnimationController::settled);
    c.forward();
    EXPECT_EQ(c.status(), AnimationController::Status::Forward);
    advance(Millis(150));
    // The value moves in frames of 16 ms, about 0.053 of a 300 ms run, so the tolerance allows for
    // one frame of lag.
    EXPECT_NEAR(c.value(), 0.5, 0.06);
    // Brings the total to 310 ms, past the frame at 304 ms, which is the first one beyond the end.
    advance(Millis(160));
    EXPECT_EQ(c.value(), 1.0);
    EXPECT_EQ(c.status(), AnimationController::Status::Completed);
    EXPECT_EQ(settled.count(), 1);
    EXPECT_EQ(clock.pendingTimers(), 0u) << "an idle animation holds no timer";
}

TEST_F(AnimationControllerTest, ReverseUsesItsOwnDurationFromTheCurrentValue) {
    AnimationController c(Millis(300));
    c.setReverseDuration(Millis(100));
    c.setValue(1);
    c.reverse();
    // Half of the 100 ms reverse duration. Had the forward 300 ms been used, the value would still
    // be above 0.8.
    advance(Millis(50));
    EXPECT_NEAR(c.value(), 0.5, 0.1);
    advance(Millis(66));  // frames come every 16 ms: the run ends on the first frame past its end
    EXPECT_EQ(c.value(), 0.0);
    EXPECT_EQ(c.status(), AnimationController::Status::Dismissed);
}

TEST_F(AnimationControllerTest, RepeatGoesBackAndForthUntilStopped) {
    AnimationController c(Millis(1000));
    c.repeat();
    // 1000 ms up and 504 ms of the way back leave 1 - 0.504 = 0.496. The next step brings the
    // total to 2000 ms, where the value is back at 0.
    advance(Millis(1504));
    EXPECT_NEAR(c.value(), 0.5, 0.03);
    EXPECT_EQ(c.status(), AnimationController::Status::Reverse);
    advance(Millis(496));
    EXPECT_NEAR(c.value(), 0.0, 0.03);
    c.stop();
    const double frozen = c.value();
    advance(Millis(500));
    EXPECT_EQ(c.value(), frozen);
}

TEST_F(AnimationControllerTest, RepeatFromTheEndStartsBackwards) {
    AnimationController c(Millis(400));
    c.setValue(1);
    c.repeat();
    advance(Millis(200));
    EXPECT_NEAR(c.value(), 0.5, 0.05);
}

TEST_F(AnimationControllerTest, AnyRunningCountsRunsThatEndButNotEndlessOnes) {
    // The running state is shared by all controllers, so this test needs a start at which no other
    // run is in progress.
    ASSERT_FALSE(AnimationController::anyRunning());
    AnimationController spinner(Millis(500));
    spinner.repeat(false);
    EXPECT_FALSE(AnimationController::anyRunning()) << "a spinner never settles";
    {
        AnimationController fade(Millis(200));
        fade.forward();
        EXPECT_TRUE(AnimationController::anyRunning());
        // 208 ms is 13 frames, the first frame time past the 200 ms run.
        advance(Millis(208));
        EXPECT_FALSE(AnimationController::anyRunning()) << "the run has ended";
        // Starts a second run, so that the closing brace below deletes the controller in the
        // middle of it.
        fade.forward(0);
        EXPECT_TRUE(AnimationController::anyRunning());
    }
    EXPECT_FALSE(AnimationController::anyRunning()) << "a controller deleted mid-run runs no more";
    spinner.forward();
    EXPECT_TRUE(AnimationController::anyRunning()) << "the spinner now runs to its end";
    spinner.stop();
    EXPECT_FALSE(AnimationController::anyRunning());
}

TEST_F(AnimationControllerTest, WhenSettledCompletesOnStop) {
    AnimationController c(Millis(1000));
    c.forward();
    bool done = false;
    // Declared after the flag that the callback writes, so it is destroyed first and ends the
    // connection while the flag still exists.
    QObject ctx;
    QCoro::connect(c.whenSettled(), &ctx, [&] { done = true; });
    advance(Millis(100));
    EXPECT_FALSE(done);
    c.stop();
    processEvents();
    EXPECT_TRUE(done);
}

TEST_F(AnimationControllerTest, WhenSettledResumesOnceWhenARunIsStoppedByTheNextBeforeTheEventLoopRuns) {
    AnimationController c(Millis(1000));
    c.forward();
    int resumed = 0;
    QObject ctx;
    QCoro::connect(c.whenSettled(), &ctx, [&] { ++resumed; });
    // This stop ends the run being waited for. The reverse and second stop then settle another run
    // before events are processed, and that must not resume the same wait again.
    c.stop();
    c.reverse();
    c.stop();
    EXPECT_EQ(resumed, 1);
    processEvents();
    EXPECT_EQ(resumed, 1);

    c.forward();
    // Asked for after forward(), so that the wait belongs to the new run.
    QCoro::connect(c.whenSettled(), &ctx, [&] { ++resumed; });
    advance(Millis(1100));
    EXPECT_EQ(resumed, 2) << "a later run has its own settling";
}

TEST_F(AnimationControllerTest, WhenSettledResumesWhenAJumpCutsTheRunShort) {
    AnimationController c(Millis(1000));
    c.forward();
    bool resumed = false;
    QObject ctx;
    QCoro::connect(c.whenSettled(), &ctx, [&] { resumed = true; });
    c.setValue(1);
    // Checked without processing events: setting a value ends the run and resumes the waiting code
    // inside the call.
    EXPECT_TRUE(resumed);
}

TEST_F(AnimationControllerTest, WhenSettledStillWaitingResumesWhenItsControllerIsDeleted) {
    auto* c = new AnimationController(Millis(1000));
    c->forward();
    bool resumed = false;
    QObject ctx;
    QCoro::connect(c->whenSettled(), &ctx, [&] { resumed = true; });
    // A QPointer is cleared by the base QObject destructor, so it would still be set if the
    // waiting code resumed from within the controller's own destructor. The second wait records
    // which of the two happened.
    QPointer<AnimationController> guard(c);
    bool guardClearedOnResume = false;
    QCoro::connect(c->whenSettled(), &ctx, [&] { guardClearedOnResume = guard.isNull(); });
    delete c;
    processEvents();
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(guardClearedOnResume) << "awaiting code resumes only once the controller is gone";
}

TEST_F(AnimationControllerTest, EntryFadeAndSlideIntervalsOfAHalfSecondRun) {
    AnimationController c(Millis(500));
    const Curve fade = Curve::easeOut().interval(0.0, 0.6);
    const Curve slide = Curve::easeOutCubic().interval(0.2, 0.8);
    c.forward();
    // 96 of 500 ms is 0.192. The slide begins at 0.2 and has not moved, while the fade is at 0.192
    // / 0.6 = 0.32 of its interval, which ease-out lifts above a third.
    advance(Millis(96));
    EXPECT_GT(fade.transform(c.value()), 1.0 / 3);
    EXPECT_EQ(slide.transform(c.value()), 0.0);
    // The total is now 400 ms, or 0.8, exactly where the slide's interval ends; the fade's ended
    // at 0.6.
    advance(Millis(304));
    EXPECT_EQ(slide.transform(c.value()), 1.0);
    EXPECT_EQ(fade.transform(c.value()), 1.0);
}

TEST_F(AnimationControllerTest, AnimatedColourStartsFromWhatIsShownWhenRetargeted) {
    AnimatedColor color(Qt::black);
    color.start(Qt::white, Millis(200));
    // A little under half of the run, so red should be near the middle of its range from 0 to 255.
    advance(Millis(96));
    const QColor mid = color.value();
    EXPECT_GT(mid.red(), 100);
    EXPECT_LT(mid.red(), 155);
    color.start(Qt::black, Millis(200));
    EXPECT_EQ(color.value(), mid) << "no jump when the target changes mid-way";
    // Without animation the target applies at once, even though a run is in progress.
    color.start(Qt::red, Millis(200), Animate::No);
    EXPECT_EQ(color.value(), QColor(Qt::red));
}

TEST_F(AnimationControllerTest, KeyedSwitcherKeepsTheChildForTheSameKeyAndCrossFadesANewOne) {
    // Lives on the stack under a parent widget, and is destroyed at the end of the test, before
    // the fixture's root could try to delete it.
    KeyedSwitcher switcher(Millis(200), root.get());
    auto* first = new QWidget;
    switcher.setChild(QStringLiteral("a"), first, Animate::No);
    // The switcher takes over the widgets it is given. For a key already shown it keeps the
    // current child and deletes the new one, which this pointer reveals.
    QPointer<QWidget> same = new QWidget;
    switcher.setChild(QStringLiteral("a"), same);
    EXPECT_EQ(switcher.child(), first);
    EXPECT_TRUE(same.isNull());

    QPointer<QWidget> old = first;
    auto* second = new QWidget;
    switcher.setChild(QStringLiteral("b"), second);
    advance(Millis(96));
    // An ASSERT, since the old child's opacity is read below.
    ASSERT_FALSE(old.isNull()) << "the old child stays while it fades out";
    const double in = TransitionEffect::of(second)->opacity();
    EXPECT_GT(in, 0.3);
    EXPECT_LT(in, 0.7);
    // Both fades share one progress, so the two opacities add up to 1 throughout the change.
    EXPECT_NEAR(TransitionEffect::of(old)->opacity(), 1 - in, 0.01);
    EXPECT_NEAR(TransitionEffect::of(second)->scale(), in, 0.01);
    // 216 ms in total, past the end of the 200 ms change, when the old child is deleted and the
    // new one is fully opaque.
    advance(Millis(120));
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(TransitionEffect::of(second)->opacity(), 1.0);
}

}  // namespace
}  // namespace qm::ui::test
