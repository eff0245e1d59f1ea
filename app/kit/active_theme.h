#pragma once

#include "app/kit/app_theme.h"
#include "platform/toolkit/ui/animate.h"

#include <QObject>

namespace qm {

namespace ui { class AnimationController; }

// The theme every view draws with right now, one per process like the routed
// application. A switch between the light and the dark theme blends over 200 ms
// (linear); the kit widgets' styles follow on every step.
class ActiveTheme : public QObject {
    Q_OBJECT
public:
    static ActiveTheme& instance();

    const AppTheme& theme() const { return m_shown; }
    const ColorScheme& colors() const { return m_shown.colors; }

    void setTheme(const AppTheme& theme, ui::Animate animate = ui::Animate::Yes);

    static constexpr Millis kSwitchDuration{200};

Q_SIGNALS:
    void changed();

private:
    ActiveTheme();
    void show(const AppTheme& theme);

    AppTheme m_from;
    AppTheme m_target;
    AppTheme m_shown;
    ui::AnimationController* m_switch;
};

}  // namespace qm
