/*
 * Starts the entry animations on a bare QObject standing for a page and steps a virtual clock to
 * exact moments. The page bounds the controller's life, while the state struct holds what the
 * tests read afterwards.
 */
#include "app/kit/glue/entry_animation.h"

#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace {

class EntryAnimationTest : public testing::Test {
protected:
    EntryAnimationTest() { Clock::setInstance(&clock); }
    ~EntryAnimationTest() override {
        // The page takes the running controller with it, so it has to go before the clock is
        // removed.
        page.reset();
        Clock::setInstance(nullptr);
    }

    VirtualClock clock;
    std::unique_ptr<QObject> page = std::make_unique<QObject>();
    EntryAnimation state;
};

TEST_F(EntryAnimationTest, KeptVariantFadesFirstThenSlidesBetweenTwentyAndEightyPercent) {
    runEntryAnimationKept(page.get(), state);
    ASSERT_TRUE(state.fadeAnimation && state.slideAnimation);
    // The steps land on the ends of the slide: 100 and 400 ms are 20 % and 80 % of a 500 ms run.
    // At the first the offset is still 0.2, at the second it is 0.
    clock.advance(Millis(100));
    EXPECT_GT(state.fadeAnimation->value(), 1.0 / 3);
    EXPECT_LT(state.fadeAnimation->value(), 1.0);
    EXPECT_EQ(state.slideAnimation->value(), QPointF(0, 0.2));
    clock.advance(Millis(300));
    EXPECT_DOUBLE_EQ(state.fadeAnimation->value(), 1.0);
    EXPECT_NEAR(state.slideAnimation->value().y(), 0.0, 1e-9);
    clock.advance(Millis(200));
    EXPECT_EQ(state.entryController->status(), ui::AnimationController::Status::Completed);
}

TEST_F(EntryAnimationTest, VariantsKeepOnlyTheirOwnFields) {
    runEntryAnimation500(page.get(), state);
    EXPECT_TRUE(state.entryController);
    EXPECT_FALSE(state.fadeAnimation || state.slideAnimation);
    EXPECT_EQ(state.entryController->duration(), Millis(500));

    EntryAnimation login;
    runEntryAnimation800(page.get(), login);
    EXPECT_TRUE(login.fadeAnimation && !login.slideAnimation);
    // Brackets the end of the fade between 464 and 496 ms, which is 58 % and 62 % of 800 ms.
    clock.advance(Millis(464));
    EXPECT_LT(login.fadeAnimation->value(), 1.0);
    clock.advance(Millis(32));
    EXPECT_DOUBLE_EQ(login.fadeAnimation->value(), 1.0);
}

TEST_F(EntryAnimationTest, PageLeavingMidwayTakesTheControllerWithIt) {
    runEntryAnimationKept(page.get(), state);
    clock.advance(Millis(100));
    page.reset();
    clock.advance(Millis(500));
    // The controller pointer is cleared with the page, yet the fade can still be read and falls
    // back to 0.
    EXPECT_FALSE(state.entryController);
    EXPECT_EQ(state.fadeAnimation->value(), 0.0);
}

TEST_F(EntryAnimationTest, FadeHelpersUseTheirCurves) {
    ui::AnimationController controller(Millis(1000));
    // The value is set by hand, without running. At a quarter, ease-in-out lies below 0.25 and
    // ease-out above it, so swapped curves would fail.
    controller.setValue(0.25);
    EXPECT_NEAR(fadeInCurve(&controller).value(), ui::cubicBezierAt(0.42, 0, 0.58, 1, 0.25), 1e-9);
    EXPECT_NEAR(fadeInEaseOut(&controller).value(), ui::cubicBezierAt(0, 0, 0.58, 1, 0.25), 1e-9);
}

}  // namespace
}  // namespace qm
