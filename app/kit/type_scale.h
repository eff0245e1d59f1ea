#pragma once

#include <QFont>

namespace qm {

// The app's type scale. Every text a screen draws names one of these roles; a role is a
// design size and a weight, and the size follows the responsive metrics like every other
// length. A screen that needs another weight on a role's size says so with `Weight`.
enum class TextRole {
    badge,       // 10, bold: counts and tags on icons and tiles
    caption,     // 11, semibold: chips, small print, version lines
    small,       // 12, regular: times, hints and secondary lines
    label,       // 13, regular: labels beside values, row subtitles
    body,        // 14, regular: running text
    emphasis,    // 15, semibold: list titles and figures in rows
    title,       // 16, semibold: card and tile titles
    titleLarge,  // 18, bold: sheet and dialog titles
    headline,    // 20, bold: section heads and result figures
    pageTitle,   // 22, bold: the title at the top of a tab
    display,     // 26, bold: the connection state
    hero,        // 34, bold: the wallet balance
};

struct TextStyleSpec {
    double designSize;
    QFont::Weight weight;
};

// The design size and the usual weight of a role, unscaled.
TextStyleSpec textStyleSpec(TextRole role);

// The font of a role at the current responsive scale; `weight` replaces the role's own.
QFont textFont(TextRole role);
QFont textFont(TextRole role, QFont::Weight weight);

// The same, at the design size: for views that are laid out at a fixed size on purpose
// (the poster, renders at a set pixel size).
QFont fixedTextFont(TextRole role);
QFont fixedTextFont(TextRole role, QFont::Weight weight);

}  // namespace qm
