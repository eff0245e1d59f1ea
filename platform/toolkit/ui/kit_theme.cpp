/*
 * Replaces the stored styles before emitting changed(), so slots that read styles() see the new
 * ones.
 */
#include "platform/toolkit/ui/kit_theme.h"

namespace qm::ui {

KitTheme& KitTheme::instance() {
    static KitTheme theme;
    return theme;
}

void KitTheme::setStyles(const KitStyles& styles) {
    m_styles = styles;
    Q_EMIT changed();
}

}  // namespace qm::ui
