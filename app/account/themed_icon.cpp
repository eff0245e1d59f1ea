/*
 * Stores a colour function and evaluates it against the active theme at construction and again on
 * each theme change.
 */
#include "app/account/themed_icon.h"

#include "app/kit/active_theme.h"

namespace qm {

// The base class is initialised first, so it can still call color before m_color takes it by move.
ThemedIcon::ThemedIcon(ui::Icon icon, double size, Text::ColorOf color, QWidget* parent)
    : ui::IconView(icon, size, color(ActiveTheme::instance().theme()), parent), m_color(std::move(color)) {
    applyTheme();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ThemedIcon::applyTheme);
}

void ThemedIcon::applyTheme() {
    m_shown = m_color(ActiveTheme::instance().theme());
    setColor(m_shown);
}

}  // namespace qm
