/*
 * Builds a complete theme, kit widget styles included, from a colour scheme and four further
 * colours. buildBaseTheme derives text, buttons, controls and surfaces from the scheme alone, and
 * assemble lays the app's own differences over that. The light theme, the dark theme and the
 * blends between them all pass through assemble, so sizes, radii and durations are the same in
 * each and only colours differ.
 */
#include "app/kit/app_theme.h"

#include "platform/toolkit/ui/lerp.h"

namespace qm {
namespace {

using ui::withOpacity;

// Weights are on Qt 6's scale of 1 to 1000, where 400 is normal and 700 bold; the family stays the
// application's default.
QFont font(int pixelSize, int weight) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The colours that decide a whole theme: blending these and rebuilding gives every
// in-between theme of a switch.
struct ThemeColors {
    // lightTheme, darkTheme, colorsOf and lerpTheme fill this struct by position, so a member
    // added or moved here has to be followed in all four.
    ColorScheme scheme;
    QColor pageBackground;
    QColor cardColor;
    QColor messageBarBackground;
    QColor messageBarForeground;
};

// Holds what the five button kinds share. Background and foreground are left unset, so each kind
// has to choose its own.
ui::ButtonStyle baseButton(const ColorScheme& s) {
    ui::ButtonStyle b;
    b.radius = 12;
    b.minimumSize = QSizeF(48, 48);
    b.padding = QMarginsF(20, 13, 20, 13);
    b.font = font(14, 700);
    b.iconSize = 18;
    b.iconGap = 8;
    b.disabledBackground = withOpacity(s.onSurface, 0.12);
    b.disabledForeground = withOpacity(s.onSurface, 0.38);
    b.disabledBorderColor = withOpacity(s.onSurface, 0.12);
    b.hoverOverlayOpacity = 0.08;
    b.pressedOverlayOpacity = 0.12;
    b.shadowColor = withOpacity(s.onPrimaryContainer, 0.2);
    b.stateDuration = Millis(150);
    return b;
}

void buildButtons(const ColorScheme& s, ui::KitStyles& k) {
    // Assigning baseButton replaces the whole style, so in each block the kind's own settings have
    // to come after it.
    k.filledButton = baseButton(s);
    k.filledButton.background = s.primary;
    k.filledButton.foreground = s.onPrimary;

    k.elevatedButton = baseButton(s);
    k.elevatedButton.background = s.surfaceContainer;
    k.elevatedButton.foreground = s.primary;
    k.elevatedButton.elevation = 0;

    k.outlinedButton = baseButton(s);
    k.outlinedButton.background = Qt::transparent;
    k.outlinedButton.foreground = s.primary;
    k.outlinedButton.borderColor = withOpacity(s.primary, 0.38);
    k.outlinedButton.borderWidth = 1;
    // Without this the shared 12 % disabled fill would turn up behind a button that has no fill
    // when enabled.
    k.outlinedButton.disabledBackground = Qt::transparent;

    k.textButton = baseButton(s);
    k.textButton.background = Qt::transparent;
    k.textButton.foreground = s.primary;
    k.textButton.radius = 14;
    k.textButton.minimumSize = QSizeF(64, 40);
    k.textButton.padding = QMarginsF(12, 8, 12, 8);
    k.textButton.disabledBackground = Qt::transparent;

    k.tonalButton = baseButton(s);
    k.tonalButton.background = s.secondaryContainer;
    k.tonalButton.foreground = s.onSecondaryContainer;
}

void buildControls(const ColorScheme& s, ui::KitStyles& k) {
    k.chip.background = withOpacity(s.primary, 0.07);
    k.chip.selectedBackground = withOpacity(s.primary, 0.15);
    k.chip.borderColor = withOpacity(s.primary, 0.14);
    k.chip.borderWidth = 1;
    k.chip.radius = 999;
    k.chip.labelColor = s.onSurface;
    k.chip.font = font(14, 600);
    k.chip.padding = QMarginsF(12, 6, 12, 6);
    k.chip.height = 32;
    k.chip.iconSize = 18;
    k.chip.iconGap = 8;
    k.chip.disabledOpacity = 0.38;

    k.progress.color = s.primary;
    k.progress.trackColor = withOpacity(s.primary, 0.11);
    k.progress.linearHeight = 4;
    k.progress.circularSize = 36;
    k.progress.strokeWidth = 4;
    k.progress.period = Millis(1400);

    // Thumb and track follow only whether the switch is on, enabled or not.
    k.switchStyle.thumbSelected = s.primary;
    k.switchStyle.thumbUnselected = s.surface;
    k.switchStyle.trackSelected = withOpacity(s.primary, 0.5);
    k.switchStyle.trackUnselected = withOpacity(s.outline, 0.26);
    k.switchStyle.trackOutline = withOpacity(s.outline, 0.26);
    k.switchStyle.trackOutlineWidth = 2;
    k.switchStyle.trackSize = QSizeF(52, 32);
    // Centred in the 32 high track, the thumb leaves 4 above and below when on and 8 when off.
    k.switchStyle.thumbDiameterSelected = 24;
    k.switchStyle.thumbDiameterUnselected = 16;
    k.switchStyle.duration = Millis(200);

    k.checkbox.activeColor = s.primary;
    k.checkbox.checkColor = s.onPrimary;
    k.checkbox.borderColor = s.onSurfaceVariant;
    k.checkbox.borderWidth = 2;
    k.checkbox.size = 18;
    k.checkbox.radius = 2;
    k.checkbox.dotDiameter = 10;
    // Larger than the drawn box: 40 against 18 leaves 11 on each side if the box is centred.
    k.checkbox.hitSize = 40;
    k.checkbox.disabledOpacity = 0.38;
    k.checkbox.duration = Millis(150);
    k.radio = k.checkbox;
    // Half the size of 18, which makes the outline a circle. The copy above takes the checkbox
    // values as they are at that point, so it has to stay below them.
    k.radio.radius = 9;

    auto& f = k.textField;
    f.fillColor = withOpacity(s.surface, 0.94);
    f.textColor = s.onSurface;
    f.labelColor = s.onSurfaceVariant;
    f.focusedLabelColor = s.primary;
    f.hintColor = withOpacity(s.onSurfaceVariant, 0.6);
    f.errorColor = s.error;
    f.iconColor = s.onSurfaceVariant;
    f.borderColor = withOpacity(s.primary, 0.17);
    f.borderWidth = 1;
    f.focusedBorderColor = s.primary;
    f.focusedBorderWidth = 1.5;
    f.errorBorderColor = s.error;
    f.errorBorderWidth = 1;
    f.radius = 16;
    f.gapPadding = 4;
    f.contentPadding = QMarginsF(16, 15, 16, 15);
    f.font = font(16, 400);
    // The floating label comes to 12 px, 0.75 of the 16 px font, the same size as the error text.
    f.floatingLabelScale = 0.75;
    f.errorFont = font(12, 400);
    f.errorGap = 4;
    f.iconSize = 24;
    f.iconGap = 12;
    f.labelDuration = Millis(150);
}

void buildSurfaces(const ColorScheme& s, ui::KitStyles& k) {
    // Holds only for a theme taken straight from buildBaseTheme; assemble puts the theme's card
    // colour here, and does the same for the sheet and dialog backgrounds below.
    k.card.color = s.surface;
    k.card.radius = 12;
    k.card.borderColor = withOpacity(s.primary, 0.12);
    k.card.borderWidth = 1;
    // A fixed tint that does not come from the scheme, so it stays the same in light, dark and
    // blended themes.
    k.card.shadowColor = withOpacity(QColor(0x0B3D91), 0.09);
    k.card.elevation = 0;
    k.card.margin = QMarginsF();

    k.divider.color = withOpacity(s.outline, 0.15);
    k.divider.thickness = 1;
    k.divider.space = 1;

    k.scrollBar.thumbColor = withOpacity(s.onSurface, 0.28);
    k.scrollBar.activeThumbColor = withOpacity(s.onSurface, 0.48);
    k.scrollBar.thickness = 10;
    k.scrollBar.thumbInset = 2;
    k.scrollBar.minThumbLength = 32;

    k.appBar.background = s.surface;
    k.appBar.foreground = s.onSurface;
    k.appBar.titleFont = font(22, 400);
    k.appBar.height = 56;
    k.appBar.padding = QMarginsF(4, 0, 4, 0);
    k.appBar.actionsGap = 8;

    // The scheme's text and surface colours trade places here, so the tooltip stands out from the
    // page in either theme.
    k.tooltip.background = withOpacity(s.onSurface, 0.9);
    k.tooltip.foreground = s.surface;
    k.tooltip.font = font(12, 400);
    k.tooltip.radius = 4;
    k.tooltip.padding = QMarginsF(8, 4, 8, 4);
    k.tooltip.verticalOffset = 24;
    k.tooltip.waitDuration = Millis(500);
    k.tooltip.showDuration = Millis(1500);

    // Only shape and timing are set for the bar here; its two colours are members of the theme
    // itself, messageBarBackground and messageBarForeground.
    k.messageBar.margin = QMarginsF(16, 0, 16, 16);
    k.messageBar.padding = QMarginsF(16, 12, 16, 12);
    k.messageBar.radius = 12;
    k.messageBar.maxWidth = 640;
    k.messageBar.elevation = 6;
    k.messageBar.shadowColor = QColor(0, 0, 0, 90);
    k.messageBar.enterDuration = Millis(250);
    k.messageBar.exitDuration = Millis(250);

    k.modalSheet.background = s.surface;
    // The fourth number is alpha out of 255, so 138 is black at about 54 %.
    k.modalSheet.barrierColor = QColor(0, 0, 0, 138);
    k.modalSheet.topRadius = 28;
    // The default share of the height for a sheet; showAppBottomSheet passes 1 in its place
    // because its body fixes its own height.
    k.modalSheet.maxHeightFraction = 9.0 / 16.0;
    k.modalSheet.showDragHandle = false;
    k.modalSheet.dragHandleColor = withOpacity(s.onSurfaceVariant, 0.4);
    k.modalSheet.dragHandleSize = QSizeF(32, 4);
    k.modalSheet.dragHandleMargin = 11;
    k.modalSheet.enterDuration = Millis(250);
    k.modalSheet.exitDuration = Millis(200);
    k.modalSheet.dismissDragFraction = 0.5;
    k.modalSheet.dismissVelocity = 700;

    k.dialog.background = s.surfaceContainerHigh;
    k.dialog.barrierColor = QColor(0, 0, 0, 138);
    k.dialog.radius = 28;
    k.dialog.maxWidth = 560;
    k.dialog.insetPadding = QMarginsF(40, 24, 40, 24);
    k.dialog.enterDuration = Millis(150);
    k.dialog.exitDuration = Millis(75);
}

TextTheme buildText(const ColorScheme& s) {
    TextTheme t;
    t.bodyMedium = font(14, 400);
    t.labelLarge = font(14, 500);
    t.titleMedium = font(16, 500);
    t.titleLarge = font(22, 400);
    t.secondaryText = withOpacity(s.onSurface, 0.6);
    return t;
}

// The base look with the members each of the two themes replaces whole.
AppTheme assemble(const ThemeColors& c) {
    // Has to run first: it fills in all the styles and would wipe out the changes made below.
    AppTheme theme = buildBaseTheme(c.scheme);
    const ColorScheme& s = c.scheme;
    theme.pageBackground = c.pageBackground;
    theme.cardColor = c.cardColor;
    theme.messageBarBackground = c.messageBarBackground;
    theme.messageBarForeground = c.messageBarForeground;

    auto& k = theme.styles;
    k.card.color = c.cardColor;

    // With no fill of its own the bar lets the page background show through.
    k.appBar.background = Qt::transparent;
    k.appBar.foreground = s.onSurface;
    k.appBar.centerTitle = true;

    k.modalSheet.background = c.cardColor;
    k.modalSheet.showDragHandle = true;

    k.dialog.background = c.cardColor;
    k.dialog.radius = 24;
    k.dialog.borderColor = withOpacity(s.primary, 0.2);
    k.dialog.borderWidth = 1;
    return theme;
}

// Reads back the five values assemble was given. Anything else changed by hand on a finished theme
// is not carried into a blend.
ThemeColors colorsOf(const AppTheme& theme) {
    return {theme.colors, theme.pageBackground, theme.cardColor, theme.messageBarBackground,
            theme.messageBarForeground};
}

}  // namespace

AppTheme buildBaseTheme(const ColorScheme& scheme) {
    AppTheme theme;
    theme.colors = scheme;
    theme.pageBackground = scheme.surface;
    theme.cardColor = scheme.surface;
    // The bar inverts the scheme, text colour as background and surface as text; assemble replaces
    // both.
    theme.messageBarBackground = scheme.onSurface;
    theme.messageBarForeground = scheme.surface;
    theme.text = buildText(scheme);
    buildButtons(scheme, theme.styles);
    buildControls(scheme, theme.styles);
    buildSurfaces(scheme, theme.styles);
    return theme;
}

AppTheme lightTheme() {
    // After the scheme come page, card, message bar background and message bar text. QColor reads
    // such a number as opaque RGB, so no alpha digits are needed.
    return assemble({lightColorScheme(), QColor(0xF3F8FF), QColor(0xFDFEFF), QColor(0x062763), QColor(Qt::white)});
}

AppTheme darkTheme() {
    // The message bar turns light in the dark theme, and its text takes the page's own dark
    // colour.
    return assemble({darkColorScheme(), QColor(0x07152F), QColor(0x0E2348), QColor(0xEAF2FF), QColor(0x07152F)});
}

// Blends the deciding colours and builds a whole theme from them, so every derived tint is worked
// out again from the blended scheme. Either end may itself be a blend, as when ActiveTheme turns
// back in the middle of a switch, because a blended theme carries the same five values as a
// finished one. Each step of a switch costs a full build.
AppTheme lerpTheme(const AppTheme& a, const AppTheme& b, double t) {
    const ThemeColors from = colorsOf(a);
    const ThemeColors to = colorsOf(b);
    return assemble({lerpColorScheme(from.scheme, to.scheme, t), ui::lerpColor(from.pageBackground, to.pageBackground, t),
                     ui::lerpColor(from.cardColor, to.cardColor, t),
                     ui::lerpColor(from.messageBarBackground, to.messageBarBackground, t),
                     ui::lerpColor(from.messageBarForeground, to.messageBarForeground, t)});
}

}  // namespace qm
