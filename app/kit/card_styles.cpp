/*
 * Maps a card's look and a theme to the colours, lengths and border that ui::Card draws. cardStyle
 * fills in what the kinds share, then each kind overrides its own part. makeCard hands the card a
 * function instead of a finished style, so the theme is looked up whenever the card asks for it.
 */
#include "app/kit/card_styles.h"

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

namespace qm {

using ui::withOpacity;

QColor toneColor(Tone tone, const ColorScheme& colors) {
    switch (tone) {
    case Tone::info: return colors.primary;
    case Tone::success: return colors.success;
    case Tone::warning: return colors.warning;
    case Tone::error: return colors.error;
    }
    // Reached only for a value outside the enum, which is treated as info.
    return colors.primary;
}

ui::CardStyle cardStyle(const CardLook& look, const AppTheme& theme) {
    // The radius, elevation and margins go through this; the border width does not and stays 1 at
    // any scale.
    const auto length = [&look](double x) { return look.scaling == Scaling::fixed ? x : scaledSpacing(x); };
    const ColorScheme& s = theme.colors;
    ui::CardStyle style;
    style.radius = length(look.radius);
    style.color = theme.cardColor;
    style.borderWidth = 1;
    switch (look.kind) {
    case CardKind::elevated:
        style.borderColor = withOpacity(s.primary, 0.14);
        style.shadowColor = withOpacity(s.primary, s.isDark() ? 0.12 : 0.06);
        style.elevation = length(8);
        // Room inside the widget for the shadow, which falls mostly downwards.
        style.margin = QMarginsF(length(4), 0, length(4), length(8));
        break;
    case CardKind::outlined:
        style.borderColor = withOpacity(s.outline, 0.3);
        break;
    case CardKind::tinted: {
        const QColor color = toneColor(look.tone, s);
        // Fill and border share one tone, the fill much fainter; error gets a slightly stronger
        // wash than the other tones.
        style.color = withOpacity(color, look.tone == Tone::error ? 0.1 : 0.08);
        style.borderColor = withOpacity(color, 0.3);
        break;
    }
    case CardKind::flat:
        style.color = withOpacity(s.primary, 0.05);
        style.borderWidth = 0;
        break;
    }
    return style;
}

ui::Card* makeCard(const CardLook& look, QWidget* parent) {
    auto* card = new ui::Card(parent);
    // The look is captured by value because the function outlives this call and the caller's
    // reference.
    card->setStyleSource([look] { return cardStyle(look, ActiveTheme::instance().theme()); });
    return card;
}

}  // namespace qm
