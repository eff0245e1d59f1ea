/*
 * Builds the light and dark colour schemes and blends one into another. Both builders set their
 * own roles first and then let applyFallbacks derive the remaining ones. lerpColorScheme walks the
 * kRoles table, so a colour role added to ColorScheme has to be listed there too, or it jumps
 * halfway through a blend instead of fading.
 */
#include "app/kit/color_scheme.h"

#include "platform/toolkit/ui/lerp.h"

namespace qm {
namespace {

// fromRgb ignores the alpha byte and gives an opaque colour, so six hex digits are enough here.
QColor rgb(QRgb value) { return QColor::fromRgb(value); }

// Copies from roles already set, so it has to run last. It overwrites its four targets without a
// check: a tertiary set earlier in a builder would be lost.
void applyFallbacks(ColorScheme& s) {
    s.tertiary = s.secondary;
    s.onTertiary = s.onSecondary;
    s.onSurfaceVariant = s.onSurface;
    s.surfaceContainerHighest = s.surface;
}

// The roles of a scheme, so that blending treats each of them alike.
constexpr QColor ColorScheme::* kRoles[] = {
    &ColorScheme::primary, &ColorScheme::onPrimary, &ColorScheme::primaryContainer,
    &ColorScheme::onPrimaryContainer, &ColorScheme::secondary, &ColorScheme::onSecondary,
    &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer, &ColorScheme::tertiary,
    &ColorScheme::onTertiary, &ColorScheme::error, &ColorScheme::onError, &ColorScheme::success, &ColorScheme::warning, &ColorScheme::surface,
    &ColorScheme::onSurface, &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainer,
    &ColorScheme::surfaceContainerHigh, &ColorScheme::surfaceContainerHighest, &ColorScheme::outline,
    &ColorScheme::outlineVariant, &ColorScheme::background, &ColorScheme::onBackground,
};

}  // namespace

ColorScheme lightColorScheme() {
    ColorScheme s;
    s.brightness = ui::Brightness::light;
    s.primary = rgb(0x1269E8);
    s.onPrimary = rgb(0xFFFFFF);
    s.primaryContainer = rgb(0xD8E9FF);
    s.onPrimaryContainer = rgb(0x0B3D91);
    s.secondary = rgb(0x55BDF6);
    s.onSecondary = rgb(0x062763);
    s.secondaryContainer = rgb(0xE2F3FF);
    s.onSecondaryContainer = rgb(0x0B3D91);
    s.error = rgb(0xC83B43);
    s.onError = rgb(0xFFFFFF);
    s.success = rgb(0x4CAF50);
    s.warning = rgb(0xFF9800);
    s.surface = rgb(0xFDFEFF);
    s.onSurface = rgb(0x102A55);
    s.surfaceContainer = rgb(0xEAF3FF);
    s.surfaceContainerHigh = rgb(0xDCEAFF);
    s.outline = rgb(0x7E9DCB);
    // Built from channels because rgb cannot carry an alpha: the outline colour at 64 of 255,
    // about a quarter.
    s.outlineVariant = QColor(0x7E, 0x9D, 0xCB, 64);
    s.background = rgb(0xFFFFFF);
    s.onBackground = rgb(0x000000);
    applyFallbacks(s);
    return s;
}

ColorScheme darkColorScheme() {
    ColorScheme s;
    s.brightness = ui::Brightness::dark;
    s.primary = rgb(0x70B7FF);
    s.onPrimary = rgb(0x002B60);
    s.primaryContainer = rgb(0x164F9F);
    s.onPrimaryContainer = rgb(0xD9E9FF);
    s.secondary = rgb(0x8FD3FF);
    s.onSecondary = rgb(0x002B60);
    s.secondaryContainer = rgb(0x173E72);
    s.onSecondaryContainer = rgb(0xDDEFFF);
    s.error = rgb(0xFFB4AB);
    s.onError = rgb(0x000000);
    // Success and warning have the same values as in the light scheme, so a switch of theme leaves
    // them unchanged.
    s.success = rgb(0x4CAF50);
    s.warning = rgb(0xFF9800);
    s.surface = rgb(0x0E2348);
    s.onSurface = rgb(0xEAF2FF);
    s.surfaceContainer = rgb(0x142D56);
    s.surfaceContainerHigh = rgb(0x1B3868);
    s.outline = rgb(0x8099C0);
    s.outlineVariant = QColor(0x80, 0x99, 0xC0, 64);
    s.background = rgb(0x121212);
    s.onBackground = rgb(0xFFFFFF);
    applyFallbacks(s);
    return s;
}

ColorScheme lerpColorScheme(const ColorScheme& a, const ColorScheme& b, double t) {
    // The copy supplies what cannot be blended, such as the brightness: at t = 0.25 it is still
    // that of a, and from 0.5 on that of b. The loop then replaces each listed colour with its
    // blend.
    ColorScheme s = t < 0.5 ? a : b;
    for (auto role : kRoles) s.*role = ui::lerpColor(a.*role, b.*role, t);
    return s;
}

}  // namespace qm
