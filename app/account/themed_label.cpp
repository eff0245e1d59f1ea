/*
 * Keeps a colour function instead of a colour, so the same label can be recoloured whenever the
 * theme changes. The constructor, setColor and the theme signal all end in applyTheme, which
 * writes the result into the label's palette.
 */
#include "app/account/themed_label.h"

#include "app/shell/kit/active_theme.h"
#include "app/shell/kit/kit_painting.h"
#include "app/shell/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

namespace qm {

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, ColorOf color, QWidget* parent)
    : QLabel(text, parent), m_color(std::move(color)) {
    // QLabel's default format guesses whether a text is markup; this turns the guess off.
    setTextFormat(Qt::PlainText);
    setFont(font);
    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ThemedLabel::applyTheme);
}

void ThemedLabel::setColor(ColorOf color) {
    m_color = std::move(color);
    applyTheme();
}

void ThemedLabel::applyTheme() {
    // Starting from the current palette keeps its other colour roles; WindowText is the one a
    // label draws its text with.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color(ActiveTheme::instance().theme()));
    setPalette(palette);
}

// Only the opacity is captured; the colour is read from the theme passed in at each call.
ThemedLabel::ColorOf ThemedLabel::onSurface(double opacity) {
    return [opacity](const AppTheme& theme) { return ui::withOpacity(theme.colors.onSurface, opacity); };
}

ThemedLabel::ColorOf ThemedLabel::primary(double opacity) {
    return [opacity](const AppTheme& theme) { return ui::withOpacity(theme.colors.primary, opacity); };
}

ThemedLabel::ColorOf ThemedLabel::error(double opacity) {
    return [opacity](const AppTheme& theme) { return ui::withOpacity(theme.colors.error, opacity); };
}

ThemedLabel::ColorOf ThemedLabel::fixed(QColor color) {
    return [color](const AppTheme&) { return color; };
}

QFont accountFont(double size, int weight, double maxTextScale) {
    return kitFont(scaledTextSize(size, maxTextScale), weight);
}

}  // namespace qm
