/*
 * Checks the values of the light and dark themes and how ActiveTheme moves from one to the other.
 * The colour table reads the same member from both themes, and a separate test covers shapes and
 * fonts. The switching tests replace the clock, so a blend can be stopped at a chosen moment
 * without waiting. ActiveTheme, KitTheme and the clock are shared by the whole process, so each
 * switching test starts from the light theme without animation and restores the theme and clock at
 * its end.
 */
#include "app/kit/active_theme.h"
#include "app/kit/app_theme.h"
#include "platform/toolkit/ui/kit_theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

QColor rgba(QRgb rgb, double alpha) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(alpha));
    return c;
}

// The reader is a function, so one row can fetch the same member from either theme. A row with
// equal light and dark values states that the member does not follow the theme.
struct ColourCase {
    const char* name;
    std::function<QColor(const AppTheme&)> read;
    QColor light;
    QColor dark;
};

// Members that the two themes replace, and alpha arithmetic that is easy to get wrong.
const ColourCase kColourCases[] = {
    {"PageBackground", [](const AppTheme& t) { return t.pageBackground; }, QColor(0xF3F8FF), QColor(0x07152F)},
    {"CardColour", [](const AppTheme& t) { return t.styles.card.color; }, QColor(0xFDFEFF), QColor(0x0E2348)},
    {"OutlineVariantAlpha64", [](const AppTheme& t) { return t.colors.outlineVariant; }, QColor(0x7E, 0x9D, 0xCB, 64),
     QColor(0x80, 0x99, 0xC0, 64)},
    {"ChipSelected", [](const AppTheme& t) { return t.styles.chip.selectedBackground; }, rgba(0x1269E8, 0.15),
     rgba(0x70B7FF, 0.15)},
    {"SwitchTrackOff", [](const AppTheme& t) { return t.styles.switchStyle.trackUnselected; }, rgba(0x7E9DCB, 0.26),
     rgba(0x8099C0, 0.26)},
    {"SwitchThumbOff", [](const AppTheme& t) { return t.styles.switchStyle.thumbUnselected; }, QColor(0xFDFEFF),
     QColor(0x0E2348)},
    {"FieldBorder", [](const AppTheme& t) { return t.styles.textField.borderColor; }, rgba(0x1269E8, 0.17),
     rgba(0x70B7FF, 0.17)},
    {"FieldFill", [](const AppTheme& t) { return t.styles.textField.fillColor; }, rgba(0xFDFEFF, 0.94),
     rgba(0x0E2348, 0.94)},
    {"CardShadowFixed", [](const AppTheme& t) { return t.styles.card.shadowColor; }, rgba(0x0B3D91, 0.09),
     rgba(0x0B3D91, 0.09)},
    {"DialogBorder", [](const AppTheme& t) { return t.styles.dialog.borderColor; }, rgba(0x1269E8, 0.2),
     rgba(0x70B7FF, 0.2)},
    {"SheetBackground", [](const AppTheme& t) { return t.styles.modalSheet.background; }, QColor(0xFDFEFF),
     QColor(0x0E2348)},
    {"AppBarForeground", [](const AppTheme& t) { return t.styles.appBar.foreground; }, QColor(0x102A55), QColor(0xEAF2FF)},
    {"MessageBarBackground", [](const AppTheme& t) { return t.messageBarBackground; }, QColor(0x062763), QColor(0xEAF2FF)},
    {"MessageBarText", [](const AppTheme& t) { return t.messageBarForeground; }, QColor(Qt::white), QColor(0x07152F)},
    {"TertiaryFallsBackToSecondary", [](const AppTheme& t) { return t.colors.tertiary; }, QColor(0x55BDF6),
     QColor(0x8FD3FF)},
};

class ThemeColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ThemeColourTest, MatchesBothThemes) {
    const auto& c = GetParam();
    // rgba() packs each channel into 8 bits. Comparing QColor directly would also compare the
    // finer stored alpha, where a fraction and an integer such as 64 can differ slightly.
    EXPECT_EQ(c.read(lightTheme()).rgba(), c.light.rgba());
    EXPECT_EQ(c.read(darkTheme()).rgba(), c.dark.rgba());
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeColourTest, testing::ValuesIn(kColourCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Dialogs and cards have different radii, 24 and 12, so a dialog shape leaking into the card style
// would show here.
TEST(AppThemeTest, ThemesReplaceShapesOfTheirOwnMembersOnly) {
    const AppTheme light = lightTheme();
    EXPECT_EQ(light.styles.dialog.radius, 24);
    EXPECT_EQ(light.styles.card.radius, 12);  // a card inside a dialog keeps its own corners
    EXPECT_TRUE(light.styles.modalSheet.showDragHandle);
    EXPECT_TRUE(light.styles.appBar.centerTitle);
    // Alpha 0 means that the page shows through the bar.
    EXPECT_EQ(light.styles.appBar.background.alpha(), 0);
    EXPECT_EQ(light.styles.outlinedButton.minimumSize, QSizeF(48, 48));
    EXPECT_EQ(light.styles.textButton.radius, 14);
    EXPECT_EQ(light.styles.filledButton.font.weight(), QFont::Bold);
    EXPECT_EQ(light.styles.chip.font.weight(), QFont::DemiBold);
}

TEST(AppThemeTest, SwitchBlendsOverTwoHundredMillisecondsAndFeedsTheWidgets) {
    VirtualClock clock;
    // The clock is installed before the first switch, so the whole blend is timed by it.
    Clock::setInstance(&clock);
    auto& active = ActiveTheme::instance();
    active.setTheme(lightTheme(), ui::Animate::No);
    // Without the second argument the switch is animated, so dark does not apply at once.
    active.setTheme(darkTheme());
    // 96 of 200 ms is a little under half way, where the colour must equal neither end.
    clock.advance(Millis(96));
    const QColor middle = active.colors().primary;
    EXPECT_NE(middle, lightColorScheme().primary);
    EXPECT_NE(middle, darkColorScheme().primary);
    // The widgets' own theme must carry the same blended colour, not just the final one.
    EXPECT_EQ(ui::KitTheme::instance().styles().progress.color, middle);
    // 96 + 112 = 208 ms, just past the end of the blend, so the colour must be exactly that of the
    // dark scheme.
    clock.advance(Millis(112));
    EXPECT_EQ(active.colors().primary, darkColorScheme().primary);
    EXPECT_TRUE(active.theme().isDark());
    // Besides checking that an immediate switch also reaches KitTheme, this leaves the shared
    // theme light for later tests.
    active.setTheme(lightTheme(), ui::Animate::No);
    EXPECT_EQ(ui::KitTheme::instance().styles().card.color, QColor(0xFDFEFF));
    // The clock is a local variable, so the shared pointer to it must be cleared before the
    // function returns.
    Clock::setInstance(nullptr);
}

// Before, every save of a setting asked for the theme again and replayed the switch to the
// theme already shown: every page repainted for 200 ms and every long list measured its rows anew.
TEST(AppThemeTest, AskingForTheThemeShownOrOnItsWaySwitchesNothing) {
    VirtualClock clock;
    Clock::setInstance(&clock);
    auto& active = ActiveTheme::instance();
    active.setTheme(lightTheme(), ui::Animate::No);
    // The counter starts after the theme is set, so the change made by the preparation is not
    // counted.
    int changes = 0;
    const auto counting = QObject::connect(&active, &ActiveTheme::changed, [&] { ++changes; });
    active.setTheme(lightTheme());
    // 300 ms is longer than a whole blend, so even a late notification would be counted.
    clock.advance(Millis(300));
    EXPECT_EQ(changes, 0);

    active.setTheme(darkTheme());
    clock.advance(Millis(96));
    const int halfway = changes;
    // The same target is asked for in the middle of the blend.
    active.setTheme(darkTheme());
    clock.advance(Millis(112));
    EXPECT_GT(changes, halfway) << "the switch under way goes on";
    // This tells a continued blend from a restarted one: continued it has run 208 ms and is done,
    // restarted it would have run only 112 of 200 and still show a mixed colour.
    EXPECT_EQ(active.colors().primary, darkColorScheme().primary);
    // The lambda holds a reference to the local counter, so it must be disconnected before the
    // function ends, and here also before the next theme change.
    QObject::disconnect(counting);
    active.setTheme(lightTheme(), ui::Animate::No);
    Clock::setInstance(nullptr);
}

}  // namespace
}  // namespace qm
