/*
 * Draws a horizontal progress bar, filled to a value or sweeping when there is none. The base
 * indicator holds the value and phase; a paint copies them into a view, which works out the bar as
 * fractions of the track and mirrors it for right-to-left layouts.
 */
#include "app/kit/linear_progress.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm {

void LinearProgressView::paint(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction) const {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const double radius = m_style.radius < 0 ? box.height() / 2 : m_style.radius;
    paintBox(painter, box, radius, m_style.track(theme));
    double from = 0, to = std::clamp(m_value.value_or(0), 0.0, 1.0);
    if (!m_value) {
        // The bar enters from before the track and leaves past its end: phase 0 gives -0.33 to 0,
        // 0.5 gives 0.335 to 0.665, and 1 gives 1 to 1.33. The clamping below cuts off what lies
        // outside.
        from = m_phase * 1.33 - 0.33;
        to = from + 0.33;
    }
    from = std::max(0.0, from);
    to = std::min(1.0, to);
    if (to <= from) return;
    const QRectF bar(box.left() + from * box.width(), box.top(), (to - from) * box.width(), box.height());
    // A short bar gets a smaller radius, at most half its width.
    paintBox(painter, ui::visualRect(direction, box, bar), std::min(radius, bar.width() / 2), m_style.bar(theme));
}

LinearProgress::LinearProgress(LinearProgressStyle style, std::optional<double> value, QWidget* parent)
    : ui::ProgressIndicator(parent), m_view(std::move(style)) {
    setValue(value);
    setFixedHeight(int(std::ceil(m_view.style().thickness)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

// The height was fixed in the constructor; a thickness of 4 suggests a width of 64.
QSize LinearProgress::sizeHint() const { return QSize(int(std::ceil(16 * m_view.style().thickness)), height()); }

void LinearProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    LinearProgressView view = m_view;
    view.setValue(value());
    view.setPhase(phase());
    view.paint(painter, QRectF(rect()), layoutDirection());
}

LinearProgressStyle thinProgressStyle(std::optional<double> thickness) {
    // The thickness is read from the theme now, the colours at each paint.
    return {.thickness = thickness.value_or(ActiveTheme::instance().theme().styles.progress.linearHeight),
            .radius = 0,
            .bar = [](const AppTheme& theme) { return theme.styles.progress.color; },
            .track = [](const AppTheme& theme) { return theme.styles.progress.trackColor; }};
}

LinearProgressStyle roundedProgressStyle(double thickness, Text::ColorOf bar, Text::ColorOf track) {
    // The radius keeps its default of -1, which paint turns into half the height.
    return {.thickness = thickness, .bar = std::move(bar), .track = std::move(track)};
}

}  // namespace qm
