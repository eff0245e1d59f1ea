#pragma once

#include "platform/toolkit/ui/media_data.h"

#include <QColor>

namespace qm {

// The colour roles that pages draw with. Roles the app does not set take the usual
// fallbacks: tertiary follows secondary, onSurfaceVariant follows onSurface and
// surfaceContainerHighest follows surface.
struct ColorScheme {
    ui::Brightness brightness = ui::Brightness::light;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary;
    QColor error, onError;
    QColor success, warning;  // completed and in-progress states: statuses, credits, badges
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor background, onBackground;

    bool isDark() const { return brightness == ui::Brightness::dark; }
};

ColorScheme lightColorScheme();
ColorScheme darkColorScheme();

// Every role moved `t` of the way from `a` to `b`; the brightness flips at the half.
ColorScheme lerpColorScheme(const ColorScheme& a, const ColorScheme& b, double t);

}  // namespace qm
