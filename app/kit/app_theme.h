#pragma once

#include "app/kit/color_scheme.h"
#include "platform/toolkit/ui/kit_styles.h"

#include <QFont>

namespace qm {

// The text styles pages name; sizes are design sizes, pages scale them where needed.
struct TextTheme {
    QFont bodyMedium;
    QFont labelLarge;
    QFont titleMedium;
    QFont titleLarge;
    QColor secondaryText;  // labels beside values, hints in rows
};

// One of the app's two looks: the colour scheme, the theme-wide colours and every
// widget's component style.
struct AppTheme {
    ColorScheme colors;
    QColor pageBackground;  // also the canvas: sheets, branded pages and the tab scaffold
    QColor cardColor;
    QColor messageBarBackground;
    QColor messageBarForeground;
    TextTheme text;
    ui::KitStyles styles;

    bool isDark() const { return colors.isDark(); }
};

// The shared component look for a scheme; theme-wide colours start from its background
// and surface.
AppTheme buildBaseTheme(const ColorScheme& scheme);
AppTheme lightTheme();
AppTheme darkTheme();

// The theme shown `t` of the way through a switch from `a` to `b`.
AppTheme lerpTheme(const AppTheme& a, const AppTheme& b, double t);

}  // namespace qm
