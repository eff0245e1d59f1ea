/*
 * Checks the scroll physics as plain arithmetic, without a widget. One table gives the share of a
 * drag that is applied at and between the edges, another which release speeds start a fling, and
 * two tests cover the path of a fling and the chain of parent physics. Drag and fling signs are
 * opposite: a negative delta moves into the list from the start, as a positive velocity does.
 */
#include "app/account/half_overscroll_physics.h"

#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace {

// The numbers are the offset, then the least and the greatest extent.
const ScrollPosition kAtStart{0, 0, 500};
const ScrollPosition kInMiddle{250, 0, 500};
const ScrollPosition kAtEnd{500, 0, 500};

struct DragCase {
    const char* name;
    ScrollPosition position;
    double delta;
    double applied;
};

class AdjustDragTest : public testing::TestWithParam<DragCase> {};

TEST_P(AdjustDragTest, DragAwayFromAnEdgeCountsHalf) {
    const auto& c = GetParam();
    EXPECT_DOUBLE_EQ(HalfOverscrollPhysics().adjustDrag(c.position, c.delta), c.applied);
}

// At offset 0 a delta of -10 leads away from the edge and counts as -5, while +10 pushes against
// it and counts in full; at 500 the signs swap. An offset of -4, already past the start, is
// treated like the start.
INSTANTIATE_TEST_SUITE_P(Drags, AdjustDragTest,
    testing::Values(DragCase{"into_the_list_at_the_start", kAtStart, -10, -5},
                    DragCase{"down_at_the_start", kAtStart, 10, 10},
                    DragCase{"up_in_the_middle", kInMiddle, -10, -10},
                    DragCase{"down_in_the_middle", kInMiddle, 10, 10},
                    DragCase{"back_at_the_end", kAtEnd, 10, 5},
                    DragCase{"on_at_the_end", kAtEnd, -10, -10},
                    DragCase{"before_the_start", {-4, 0, 500}, -8, -4}),
    [](const auto& info) { return std::string(info.param.name); });

struct FlingCase {
    const char* name;
    ScrollPosition position;
    double velocity;
    bool flings;
};

class FlingTest : public testing::TestWithParam<FlingCase> {};

TEST_P(FlingTest, NoSimulationTowardsAnEdgeOrBelowTolerance) {
    const auto& c = GetParam();
    const ScrollTolerance tolerance = toleranceFor(1);
    EXPECT_EQ(HalfOverscrollPhysics().flingSimulation(c.position, c.velocity, tolerance).has_value(), c.flings);
}

// 19 gives no fling and 20 does, so the velocity limit in toleranceFor(1) is itself fast enough.
INSTANTIATE_TEST_SUITE_P(Flings, FlingTest,
    testing::Values(FlingCase{"slower_than_tolerance", kInMiddle, 19, false},
                    FlingCase{"just_at_tolerance", kInMiddle, 20, true},
                    FlingCase{"back_past_the_start", kAtStart, -800, false},
                    FlingCase{"on_from_the_start", kAtStart, 800, true},
                    FlingCase{"on_past_the_end", kAtEnd, 800, false},
                    FlingCase{"back_from_the_end", kAtEnd, -800, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fling, SlowsDownAndStopsAtTheExtent) {
    const auto simulation = HalfOverscrollPhysics().flingSimulation(kInMiddle, 1000, toleranceFor(1));
    ASSERT_TRUE(simulation);
    EXPECT_DOUBLE_EQ(simulation->offsetAt(0), 250);
    EXPECT_GT(simulation->offsetAt(0.1), 250);
    EXPECT_LT(simulation->velocityAt(0.5), 1000);
    EXPECT_DOUBLE_EQ(simulation->offsetAt(10), 500) << "never past the end";
    EXPECT_TRUE(simulation->isDoneAt(10));
    EXPECT_FALSE(simulation->isDoneAt(0));
}

TEST(Fling, AParentDecidesTheFling) {
    // With a parent the fling is the parent's.
    const auto parent = std::make_shared<const HalfOverscrollPhysics>();
    const HalfOverscrollPhysics child = HalfOverscrollPhysics().withAncestor(parent);
    ASSERT_EQ(child.parent(), parent.get());
    EXPECT_FALSE(child.flingSimulation(kInMiddle, 5, toleranceFor(1)));
    EXPECT_TRUE(child.flingSimulation(kInMiddle, 500, toleranceFor(1)));
    // child already has a parent, so the new one goes to the end of the chain; had it replaced
    // that parent, the lookup two levels up would be null.
    const HalfOverscrollPhysics chained = child.withAncestor(std::make_shared<const HalfOverscrollPhysics>());
    ASSERT_TRUE(chained.parent());
    EXPECT_TRUE(chained.parent()->parent()) << "the ancestor joins below the existing parent";
}

}  // namespace
}  // namespace qm
