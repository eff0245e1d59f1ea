/*
 * Checks where progress bars and step marks put their colours, by reading single pixels at half
 * height. The views are painted straight onto small images with a given value, phase and
 * direction, which needs no clock. The widgets are used for their sizes and for the sweep, which
 * runs on a virtual clock. Fixed colours keep the geometry tests apart from the theme, while
 * ProgressLooks repeats its tests in each theme of kThemes.
 */
#include "app/kit/linear_progress.h"
#include "app/kit/segmented_progress.h"
#include "platform/toolkit/ui/lerp.h"
#include "tests/app/kit/marks_fixture.h"

namespace qm::test {
namespace {

const QColor kBar(0x20, 0x90, 0x30);
const QColor kTrack(0xE0, 0xE0, 0xE0);

// At a width of 200, a value of 0.5 ends at column 100.
QImage paintedBar(const LinearProgressView& view, Qt::LayoutDirection direction) {
    return painted(QSize(200, 8), [&](QPainter& p, const QRectF& box) { view.paint(p, box, direction); });
}

struct BarCase {
    const char* name;
    std::optional<double> value;
    double phase;
    Qt::LayoutDirection direction;
    // Columns count from the left of the image whatever the direction, so a mirrored case swaps
    // the two.
    int barAt;    // a column in the bar
    int trackAt;  // a column on the bare track
};

// Half of 200 fills columns 0 to 99 from the left, so 50 is bar and 150 is track; right to left it
// is the reverse. A value of 1.7 is held to full, which leaves no track to sample, hence -1.
// Without a value the phase places the sweep.
const BarCase kBars[] = {
    {"HalfFromTheLeft", 0.5, 0, Qt::LeftToRight, 50, 150},
    {"HalfFromTheRight", 0.5, 0, Qt::RightToLeft, 150, 50},
    {"OverfullIsFull", 1.7, 0, Qt::LeftToRight, 195, -1},
    {"SweepInTheMiddle", std::nullopt, 0.5, Qt::LeftToRight, 100, 10},
    {"SweepOffTheStart", std::nullopt, 0.1, Qt::LeftToRight, 5, 100},
};

class LinearProgressBars : public testing::TestWithParam<BarCase> {};

TEST_P(LinearProgressBars, FillFromTheLeadingEnd) {
    const BarCase& c = GetParam();
    LinearProgressView view(roundedProgressStyle(8, Text::fixed(kBar), Text::fixed(kTrack)));
    view.setValue(c.value);
    view.setPhase(c.phase);
    const QImage image = paintedBar(view, c.direction);
    EXPECT_TRUE(near(image.pixelColor(c.barAt, 4), kBar));
    if (c.trackAt >= 0) {
        EXPECT_TRUE(near(image.pixelColor(c.trackAt, 4), kTrack));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LinearProgressBars, testing::ValuesIn(kBars), [](const auto& info) { return std::string(info.param.name); });

// The bar moves on the indicator's own motion: it sweeps on the clock while shown and stands
// still at a value.
TEST(LinearProgressMotion, SweepsOnTheClockUntilGivenAValue) {
    VirtualClock clock;
    Clock::setInstance(&clock);
    {
        // The inner block destroys the bar before the clock is detached, so the bar never outlives
        // the clock it runs on.
        LinearProgress bar(roundedProgressStyle(8, Text::fixed(kBar), Text::fixed(kTrack)));
        bar.resize(200, 8);
        bar.show();
        EXPECT_TRUE(near(bar.grab().toImage().pixelColor(100, 4), kTrack)) << "the sweep starts before the track";
        clock.advance(ActiveTheme::instance().theme().styles.progress.period / 2);
        EXPECT_TRUE(near(bar.grab().toImage().pixelColor(100, 4), kBar)) << "half a cycle on, it crosses the middle";
        bar.setValue(0.25);
        const QImage still = bar.grab().toImage();
        // 0.25 of 200 ends at column 50, so 20 is bar and 100, which the sweep covered a moment
        // ago, is track again. The clock has not moved in between: the value shows at once.
        EXPECT_TRUE(near(still.pixelColor(20, 4), kBar));
        EXPECT_TRUE(near(still.pixelColor(100, 4), kTrack));
    }
    Clock::setInstance(nullptr);
}

using ProgressLooks = MarksTest;

TEST_P(ProgressLooks, ThinBarTakesTheThemesColours) {
    const LinearProgress bar(thinProgressStyle(3), 0.25);
    EXPECT_EQ(bar.height(), 3);
    LinearProgressView view(thinProgressStyle());
    view.setValue(0.25);
    const QImage image = paintedBar(view, Qt::LeftToRight);
    const ui::ProgressStyle& s = ActiveTheme::instance().theme().styles.progress;
    EXPECT_TRUE(near(image.pixelColor(20, 4), s.color));
    EXPECT_TRUE(near(image.pixelColor(150, 4), s.trackColor, 12)) << "a faint track keeps few bits of its colour";
}

TEST_P(ProgressLooks, StepsShowTheCurrentOneLongAndThoseAheadFaint) {
    SegmentedProgress steps(formStepsStyle(), 2);
    EXPECT_EQ(steps.size(), QSize(40, 8));
    const QColor ahead = ui::withOpacity(colors().outline, 0.3);
    SegmentedProgressView view(formStepsStyle(), 2);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Mirrors a column within the 40 pixels, whose last index is 39: column 12 becomes 27. The
        // same expectations then serve both directions.
        const auto at = [direction](int x) { return direction == Qt::LeftToRight ? x : 39 - x; };
        view.setStep(0);
        QImage image = painted(QSize(40, 8), [&](QPainter& p, const QRectF& box) { view.paint(p, box, direction); });
        EXPECT_TRUE(near(image.pixelColor(at(12), 4), colors().primary)) << "the current step, long";
        EXPECT_EQ(image.pixelColor(at(28), 4).alpha(), 0) << "the gap";
        EXPECT_TRUE(near(image.pixelColor(at(36), 4), ahead)) << "the step ahead";
        view.setStep(1);
        image = painted(QSize(40, 8), [&](QPainter& p, const QRectF& box) { view.paint(p, box, direction); });
        EXPECT_TRUE(near(image.pixelColor(at(4), 4), colors().primary)) << "a step done";
        // Column 28 was the gap at step 0, so finding colour here shows that the long mark has
        // moved on.
        EXPECT_TRUE(near(image.pixelColor(at(28), 4), colors().primary)) << "the current step, long";
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ProgressLooks, testing::ValuesIn(kThemes), themeName);

}  // namespace
}  // namespace qm::test
