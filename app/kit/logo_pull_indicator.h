#pragma once

#include "app/kit/app_theme.h"
#include "app/kit/pull_indicator_view.h"

#include <QImage>
#include <QString>

namespace qm {

// The app's own pull indicator: the logo in a circular glow that grows, turns and
// brightens with the pull, a hint under it, and a spinning logo while reloading.
class LogoPullIndicator : public PullIndicatorView {
public:
    struct Style {
        QColor gradientTop, gradientBottom;  // the wrapper's own background
        QColor primary, secondary, tertiary;
        QColor hintColor;                    // the hint before the trigger distance
    };
    static Style styleFor(const AppTheme& theme);

    // Until a logo is set the badge is a plain disc in the glow colour.
    void setLogo(const QImage& logo) { m_logo = logo; }

    void paint(QPainter& painter, const QRectF& area, const PullIndicatorState& state) const override;

    static constexpr double kEmptyBelow = 30;
    static constexpr int kLogoDecodeSize = 512;

private:
    QImage m_logo;
};

// The three fixed texts of the indicator.
QString pullHintText(const PullIndicatorState& state);

}  // namespace qm
