#pragma once

#include "app/kit/app_theme.h"
#include "platform/toolkit/ui/card.h"

namespace qm {

// The surfaces every screen draws its boxes with.
enum class CardKind {
    elevated,  // the card colour, a thin primary border and a soft shadow (in the style's margin)
    outlined,  // the card colour in a faint outline: a box among others on the page
    tinted,    // a wash of a tone in a border of the same tone: notes and notices
    flat,      // a faint primary wash without a border: a grouped field of rows
};

// What a tinted surface says; each tone is a colour role of the theme.
enum class Tone { info, success, warning, error };

QColor toneColor(Tone tone, const ColorScheme& colors);

// The corner radius of the usual card and of the large panels (a page's one box), at design size.
inline constexpr double kCardRadius = 12;
inline constexpr double kPanelRadius = 20;

// Lengths follow the responsive metrics, or stay at design size for views laid out at a fixed
// size on purpose (the start-up scene, shown before any metrics exist).
enum class Scaling { responsive, fixed };

// Which card: `tone` only tints a tinted card; `radius` is a design size.
struct CardLook {
    CardKind kind = CardKind::outlined;
    Tone tone = Tone::info;
    double radius = kCardRadius;
    Scaling scaling = Scaling::responsive;
};

ui::CardStyle cardStyle(const CardLook& look, const AppTheme& theme);

// A card that follows the active theme; children go in a layout the caller sets.
ui::Card* makeCard(const CardLook& look, QWidget* parent = nullptr);

}  // namespace qm
