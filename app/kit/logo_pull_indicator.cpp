/*
 * Paints the whole pull area for the state passed in: the background gradient first, then, once
 * the pull is long enough, the badge with its shadows, and a little later the hint text. While
 * pulling, the badge's size, opacity, angle and colour follow the progress; while refreshing, the
 * spin value drives angle and colour. Only the logo is kept between calls.
 */
#include "app/kit/logo_pull_indicator.h"

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <numbers>

namespace qm {
namespace {

using ui::withOpacity;

// A circle's soft shadow: `color` at full strength up to the spread edge, fading out over `blur`.
void paintCircleShadow(QPainter& p, QPointF centre, double radius, const QColor& color, double blur, double spread,
                       QPointF offset) {
    // The fade is centred on the spread edge: radius 22, spread 2 and blur 20 stay solid up to 14
    // and end at 34. The floor of 0 keeps the gradient stop from going negative when the blur is
    // wide.
    const double solid = std::max(0.0, radius + spread - blur / 2);
    const double outer = radius + spread + blur / 2;
    QRadialGradient gradient(centre + offset, outer);
    gradient.setColorAt(0, color);
    gradient.setColorAt(solid / outer, color);
    gradient.setColorAt(1, withOpacity(color, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre + offset, outer, outer);
}

QFont hintFont() {
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

QString pullHintText(const PullIndicatorState& state) {
    if (state.isRefreshing) return QStringLiteral("Refreshing...");
    return state.progress >= 1 ? QStringLiteral("Release to refresh") : QStringLiteral("Pull to refresh");
}

LogoPullIndicator::Style LogoPullIndicator::styleFor(const AppTheme& theme) {
    const ColorScheme& s = theme.colors;
    Style style;
    style.gradientTop = theme.isDark() ? QColor(0x0D0D0D) : QColor(0xF5F7FA);
    style.gradientBottom = theme.isDark() ? QColor(0x1A1A1A) : QColor(0xFFFFFF);
    style.primary = s.primary;
    style.secondary = s.secondary;
    style.tertiary = s.tertiary;
    style.hintColor = theme.isDark() ? withOpacity(Qt::white, 0.7) : withOpacity(Qt::black, 0.54);
    return style;
}

void LogoPullIndicator::paint(QPainter& p, const QRectF& area, const PullIndicatorState& state) const {
    const Style style = styleFor(ActiveTheme::instance().theme());
    QLinearGradient background(area.topLeft(), area.bottomLeft());
    background.setColorAt(0, style.gradientTop);
    background.setColorAt(1, style.gradientBottom);
    p.fillRect(area, background);

    const double pull = state.pullDistance;
    const double badgeFrom = scaledSpacing(56);
    // The first test decides only when scaling brings the badge distance below kEmptyBelow.
    if (pull < kEmptyBelow || pull < badgeFrom) return;

    const double progress = state.progress;
    const bool refreshing = state.isRefreshing;
    const QColor glow = refreshing ? ui::lerpColor(style.primary, style.secondary, state.spin)
                                   : ui::lerpColor(style.primary, style.tertiary, progress);
    const double badge = scaledSpacing(44);
    const bool withText = pull >= badgeFrom + 24;
    const QFont font = hintFont();
    const double textHeight = withText ? QFontMetricsF(font).height() : 0;
    const double contentHeight = badge + (withText ? 8 + textHeight : 0);
    // Badge and hint are centred as one block: with a badge of 44 and a text height of 15 the
    // block is 67 high, and the badge's centre lies 11.5 above the area's.
    const QPointF centre(area.center().x(), area.center().y() - contentHeight / 2 + badge / 2);

    p.save();
    p.setOpacity(refreshing ? 1.0 : std::clamp(0.4 + 0.6 * progress, 0.0, 1.0));
    p.translate(centre);
    p.scale(refreshing ? 1.0 : 0.5 + 0.5 * progress, refreshing ? 1.0 : 0.5 + 0.5 * progress);
    const double radius = badge / 2;
    paintCircleShadow(p, {}, radius, withOpacity(glow, 0.5 * progress), 20 + 12 * progress, 2 + 6 * progress, {});
    // The shadows are painted before the rotation and the clip, so their offsets stay put while
    // the logo turns and the circle does not cut them off.
    if (progress > 0.5 || refreshing)
        paintCircleShadow(p, {}, radius, withOpacity(style.secondary, 0.35 * progress), 28, 2, QPointF(-6, 3));
    if (progress > 0.7 || refreshing)
        paintCircleShadow(p, {}, radius, withOpacity(style.tertiary, 0.3 * progress), 24, 2, QPointF(6, -3));
    // In radians: a full turn as spin goes from 0 to 1, or half a radian, about 29 degrees, at
    // progress 1.
    const double turn = refreshing ? state.spin * 2 * std::numbers::pi : 0.5 * progress;
    p.rotate(turn * 180 / std::numbers::pi);
    QPainterPath circle;
    circle.addEllipse(QPointF(), radius, radius);
    p.setClipPath(circle, Qt::IntersectClip);
    const QRectF logoRect(-radius, -radius, badge, badge);
    if (m_logo.isNull()) p.fillPath(circle, glow);
    else p.drawImage(logoRect, m_logo);
    // Undoes the opacity, the transform and the clip, so the hint is drawn in the area's own
    // coordinates.
    p.restore();

    if (!withText) return;
    const QString text = pullHintText(state);
    QColor color = glow;
    if (!refreshing) {
        // Short of the trigger the neutral hint colour is used, from there on the glow. The
        // opacity passed grows with the pull and stops at 0.9, so progress 0.5 gives 0.45.
        if (progress < 1) color = style.hintColor;
        color = withOpacity(color, std::min(0.9 * progress, 0.9));
    }
    p.setFont(font);
    p.setPen(color);
    const QRectF textRect(area.left(), centre.y() + badge / 2 + 8, area.width(), textHeight);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, text);
}

}  // namespace qm
