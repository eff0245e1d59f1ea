/*
 * Feeds window sizes to the responsive metrics and checks the class, scale and sizes that come
 * out. The metrics are one state shared by the whole program: updateResponsiveMetrics sets it and
 * the static getters and scaled functions read it, so a test sets its window first. Two tables
 * hold the cases, one for classification and one for the scaling functions.
 */
#include "app/kit/responsive_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace qm {
namespace {

// name becomes part of the test's name, so it must be unique in its table and hold only letters,
// digits and underscores.
struct ClassCase {
    const char* name;
    double width, height;
    DeviceType device;
    ScreenSize screen;
    Orientation orientation;
    double scale;
};

// On phones and tablets the scale is the smaller of the two side ratios, to 390x844 or 834x1194,
// turned round in landscape, then clamped to 0.85-1.3 on phones and to at least 0.9 on tablets.
// 360x800 gives 360 / 390 = 0.923, as 800 / 844 is larger; 599x1400 would give 1.536 and stops at
// 1.3. Desktops take width / 1440 up to 2. The pairs 359/360, 411/412 and 599/600 stand on either
// side of a class limit.
const ClassCase kClassCases[] = {
    {"Phone390x844", 390, 844, DeviceType::mobile, ScreenSize::small, Orientation::portrait, 1.0},
    {"Compact359", 359, 700, DeviceType::mobile, ScreenSize::compact, Orientation::portrait, 0.85},
    {"Small360", 360, 800, DeviceType::mobile, ScreenSize::small, Orientation::portrait, 0.923},
    {"Small411", 411, 900, DeviceType::mobile, ScreenSize::small, Orientation::portrait, 1.054},
    {"Medium412", 412, 900, DeviceType::mobile, ScreenSize::medium, Orientation::portrait, 1.056},
    {"Mobile599", 599, 1400, DeviceType::mobile, ScreenSize::medium, Orientation::portrait, 1.3},
    {"Phone300x640ClampsUp", 300, 640, DeviceType::mobile, ScreenSize::compact, Orientation::portrait, 0.85},
    {"PhoneLandscapeUsesLandscapeReference", 560, 300, DeviceType::mobile, ScreenSize::medium, Orientation::landscape, 0.85},
    {"SquareIsPortrait", 500, 500, DeviceType::mobile, ScreenSize::medium, Orientation::portrait, 0.85},
    {"Tablet600", 600, 900, DeviceType::tablet, ScreenSize::large, Orientation::portrait, 0.9},
    {"Tablet834x1194", 834, 1194, DeviceType::tablet, ScreenSize::large, Orientation::portrait, 1.0},
    {"Xlarge840", 840, 1200, DeviceType::tablet, ScreenSize::xlarge, Orientation::portrait, 1.005},
    {"TabletLandscape", 1194, 834, DeviceType::tablet, ScreenSize::xlarge, Orientation::landscape, 1.0},
    {"Desktop1200", 1200, 800, DeviceType::desktop, ScreenSize::xxlarge, Orientation::landscape, 0.833},
    {"Desktop1440x900", 1440, 900, DeviceType::desktop, ScreenSize::xxlarge, Orientation::landscape, 1.0},
    {"DesktopIgnoresHeight", 1440, 3000, DeviceType::desktop, ScreenSize::xxlarge, Orientation::portrait, 1.0},
    {"Desktop2880", 2880, 900, DeviceType::desktop, ScreenSize::xxlarge, Orientation::landscape, 2.0},
    {"Desktop4000StaysAt2", 4000, 900, DeviceType::desktop, ScreenSize::xxlarge, Orientation::landscape, 2.0},
};

class ClassificationTest : public testing::TestWithParam<ClassCase> {};

TEST_P(ClassificationTest, ClassifiesAndScales) {
    const auto& c = GetParam();
    updateResponsiveMetrics(MetricsMedia{c.width, c.height, 1.0});
    EXPECT_EQ(toString(ResponsiveMetrics::deviceType()), toString(c.device));
    EXPECT_EQ(toString(ResponsiveMetrics::screenSize()), toString(c.screen));
    EXPECT_EQ(ResponsiveMetrics::orientation(), c.orientation);
    // The table rounds to three places.
    EXPECT_NEAR(ResponsiveMetrics::scale(), c.scale, 0.001);
    EXPECT_EQ(int(ResponsiveMetrics::isMobile()) + int(ResponsiveMetrics::isTablet()) + int(ResponsiveMetrics::isDesktop()), 1);
    // A hundredth of the shorter side: 3.9 for 390x844.
    EXPECT_DOUBLE_EQ(ResponsiveMetrics::baseUnit(), std::min(c.width, c.height) / 100);
}

INSTANTIATE_TEST_SUITE_P(Windows, ClassificationTest, testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A less-than test against NaN is false, so such a width can slip past each upper limit into the
// last class.
TEST(ClassificationTest, WidthThatIsNotANumberCountsAsLargestDesktop) {
    updateResponsiveMetrics(MetricsMedia{std::numeric_limits<double>::quiet_NaN(), 800, 1.0});
    EXPECT_EQ(ResponsiveMetrics::deviceType(), DeviceType::desktop);
    EXPECT_EQ(ResponsiveMetrics::screenSize(), ScreenSize::xxlarge);
}

struct SizeCase {
    const char* name;
    double width, height, textFactor;
    // A function rather than a value, because the result depends on the metrics in force when it
    // is called; a number worked out here would be fixed before the test sets its window.
    std::function<double()> measure;
    double expected;
};

// Expected values follow from the scale and further factors: spacing on a 560x300 phone is 10 *
// 0.85 * 0.9 = 7.65, and padding on all sides takes 0.8 of that, 6.12. Spacing on a desktop keeps
// the raw ratio, 4000 / 1440 * 10 = 27.78, though scale() stops at 2. A text scale of 1.5 is cut
// to the given 1.3 and shrunk by 0.8: 14 * 1.04 = 14.56.
const SizeCase kSizeCases[] = {
    {"SpacingOnWideDesktopIsNotClamped", 4000, 900, 1, [] { return scaledSpacing(10); }, 27.78},
    {"SpacingOnPhone", 300, 640, 1, [] { return scaledSpacing(10); }, 8.5},
    {"SpacingOnPhoneInLandscape", 560, 300, 1, [] { return scaledSpacing(10); }, 7.65},
    {"FontOnNarrowPhoneUsesWidthFactor", 320, 700, 1, [] { return scaledFontSize14(); }, 11.9},
    {"FontShrinksAgainstLargeTextScale", 320, 700, 1.5, [] { return scaledFontSize14(); }, 9.52},
    {"FontOnPhoneNeverAboveDesignSize", 500, 1100, 1, [] { return scaledFontSize12(); }, 12},
    {"FontOnDesktop", 1440, 900, 1, [] { return scaledFontSize(10); }, 11},
    {"FontOnWideDesktopCapped", 2880, 900, 1, [] { return scaledFontSize(10); }, 12},
    {"FontOnSmallDesktopFloored", 1200, 800, 1, [] { return scaledFontSize(10); }, 9.17},
    {"TextSizeClampsTextScale", 390, 844, 1.5, [] { return scaledTextSize(14, 1.3); }, 14.56},
    {"TextSizeOnDesktopIgnoresTextScale", 1440, 900, 1.1, [] { return scaledTextSize(10, 1.3); }, 11},
    {"IconOnCompactPhone", 359, 700, 1, [] { return scaledIconSize(20); }, 14.45},
    {"IconOnPhoneInLandscape", 560, 300, 1, [] { return scaledIconSize(20); }, 14.45},
    {"IconOnWideDesktop", 4000, 900, 1, [] { return scaledIconSize(20); }, 30},
    {"IconOnTabletCapped", 1100, 1800, 1, [] { return scaledIconSize(20); }, 24},
    {"PaddingAllOnDesktopNeverBelowDesign", 1200, 800, 1, [] { return scaledPaddingAll(16).left(); }, 16},
    {"PaddingAllOnPhoneInLandscape", 560, 300, 1, [] { return scaledPaddingAll(10).top(); }, 6.12},
    {"SymmetricHorizontalOnPhoneInLandscape", 560, 300, 1, [] { return scaledSymmetricPadding(10, 10).left(); }, 6.885},
    {"SymmetricVerticalOnPhoneInLandscape", 560, 300, 1, [] { return scaledSymmetricPadding(10, 10).bottom(); }, 5.355},
    {"SymmetricOnDesktopNeverBelowDesign", 1200, 800, 1, [] { return scaledSymmetricPadding(0, 12).top(); }, 12},
    {"PaddingOnlyIsPlainSpacing", 560, 300, 1, [] { return scaledPaddingOnly(0, 0, 0, 10).bottom(); }, 7.65},
    {"PageSidePaddingPhone", 390, 844, 1, [] { return pageSidePadding(); }, 15.6},
    {"PageSidePaddingTablet", 1000, 800, 1, [] { return pageSidePadding(); }, 40},
    {"PageSidePaddingDesktop", 1600, 1000, 1, [] { return pageSidePadding(); }, 24},
    {"PageSidePaddingGiven", 1600, 1000, 1, [] { return pageSidePadding(18); }, 20},
    {"CircularRadius", 2880, 900, 1, [] { return scaledCircularRadius(12); }, 24},
};

class ScalingTest : public testing::TestWithParam<SizeCase> {};

TEST_P(ScalingTest, Scales) {
    const auto& c = GetParam();
    updateResponsiveMetrics(MetricsMedia{c.width, c.height, c.textFactor});
    EXPECT_NEAR(c.measure(), c.expected, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Functions, ScalingTest, testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResponsiveMetricsTest, TextFormsNameTheValue) {
    EXPECT_EQ(toString(DeviceType::tablet), QStringLiteral("DeviceType.tablet"));
    EXPECT_EQ(toString(ScreenSize::xxlarge), QStringLiteral("ScreenSize.xxlarge"));
}

}  // namespace
}  // namespace qm
