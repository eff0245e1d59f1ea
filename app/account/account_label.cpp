/*
 * Implements a plain-text label that stores a function from theme to colour instead of a colour.
 * Construction, a new colour function and a theme change all lead to applyTheme(), which evaluates
 * the function against the current theme and writes the result to the palette. The static helpers
 * build such functions.
 */
#include "app/account/account_label.h"

#include "app/shell/kit/active_theme.h"
#include "app/shell/kit/kit_painting.h"
#include "app/shell/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

namespace qm {

AccountLabel::AccountLabel(const QString& text, const QFont& font, ColorOf color, QWidget* parent)
    : QLabel(text, parent), m_color(std::move(color)) {
    // Names and other values may contain characters that look like markup; plain text shows them
    // as typed.
    setTextFormat(Qt::PlainText);
    setFont(font);
    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &AccountLabel::applyTheme);
}

void AccountLabel::setColor(ColorOf color) {
    m_color = std::move(color);
    applyTheme();
}

void AccountLabel::applyTheme() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color(ActiveTheme::instance().theme()));
    setPalette(palette);
}

AccountLabel::ColorOf AccountLabel::onSurface(double opacity) {
    // The opacity is captured by value because the function is kept in the label and called long
    // after this one returns.
    return [opacity](const AppTheme& theme) { return ui::withOpacity(theme.colors.onSurface, opacity); };
}

AccountLabel::ColorOf AccountLabel::primary(double opacity) {
    return [opacity](const AppTheme& theme) { return ui::withOpacity(theme.colors.primary, opacity); };
}

AccountLabel::ColorOf AccountLabel::error(double opacity) {
    return [opacity](const AppTheme& theme) { return ui::withOpacity(theme.colors.error, opacity); };
}

AccountLabel::ColorOf AccountLabel::fixed(QColor color) {
    return [color](const AppTheme&) { return color; };
}

QFont accountFont(double size, int weight, double maxTextScale) {
    return kitFont(scaledTextSize(size, maxTextScale), weight);
}

}  // namespace qm
