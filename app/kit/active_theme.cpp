#include "app/kit/active_theme.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"

namespace qm {

ActiveTheme& ActiveTheme::instance() {
    static ActiveTheme active;
    return active;
}

ActiveTheme::ActiveTheme()
    : m_from(lightTheme()), m_target(m_from), m_shown(m_from), m_switch(new ui::AnimationController(kSwitchDuration, this)) {
    connect(m_switch, &ui::AnimationController::valueChanged, this,
            [this](double t) { show(t >= 1 ? m_target : lerpTheme(m_from, m_target, t)); });
    ui::KitTheme::instance().setStyles(m_shown.styles);
}

void ActiveTheme::setTheme(const AppTheme& theme, ui::Animate animate) {
    // Settings are applied again on every save of any of them: the theme already shown, or on
    // its way, is no switch (restarting one repaints and re-measures every page for nothing).
    if (animate == ui::Animate::Yes && theme.isDark() == m_target.isDark()) return;
    m_switch->stop();
    m_from = m_shown;
    m_target = theme;
    if (animate == ui::Animate::No) {
        show(m_target);
        return;
    }
    m_switch->forward(0);
}

void ActiveTheme::show(const AppTheme& theme) {
    m_shown = theme;
    ui::KitTheme::instance().setStyles(m_shown.styles);
    Q_EMIT changed();
}

}  // namespace qm
