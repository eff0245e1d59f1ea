/*
 * Draws a row of step marks, with the geometry and painting in a plain view class and a widget
 * that hosts it. The widget takes its fixed size from the view once, then only repaints when the
 * step or the theme changes. Colours are looked up during painting, so a theme switch needs no
 * other work.
 */
#include "app/kit/segmented_progress.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm {

QSizeF SegmentedProgressView::size() const {
    if (m_steps <= 0) return {};
    // One long segment plus a gap and a short one for each other step: three steps of
    // formStepsStyle() give 24 + 2 * (8 + 8) = 56. Moving the current step leaves the sum alone,
    // so the host's size can stay fixed.
    return QSizeF(m_style.currentLength + (m_steps - 1) * (m_style.length + m_style.gap), m_style.thickness);
}

void SegmentedProgressView::paint(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction) const {
    const AppTheme& theme = ActiveTheme::instance().theme();
    double x = box.left();
    for (int i = 0; i < m_steps; ++i) {
        const double width = i == m_step ? m_style.currentLength : m_style.length;
        const QRectF segment(x, box.top(), width, m_style.thickness);
        // Positions are counted from the left and mirrored within the box for right-to-left, so
        // the first step then stands at the right.
        paintBox(painter, ui::visualRect(direction, box, segment), m_style.thickness / 2,
                 i <= m_step ? m_style.done(theme) : m_style.ahead(theme));
        x += width + m_style.gap;
    }
}

SegmentedProgress::SegmentedProgress(SegmentedProgressStyle style, int steps, QWidget* parent)
    : QWidget(parent), m_view(std::move(style), steps) {
    const QSizeF size = m_view.size();
    setFixedSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void SegmentedProgress::setStep(int step) {
    if (step == m_view.step()) return;
    m_view.setStep(step);
    update();
}

void SegmentedProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_view.paint(painter, QRectF(rect()), layoutDirection());
}

SegmentedProgressStyle formStepsStyle() {
    // Fixed on purpose: a small mark that stays as the design draws it.
    return {.thickness = 8,
            .length = 8,
            .currentLength = 24,
            .gap = 8,
            .done = Text::primary(),
            .ahead = [](const AppTheme& theme) { return ui::withOpacity(theme.colors.outline, 0.3); }};
}

}  // namespace qm
