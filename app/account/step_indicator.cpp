/*
 * Draws a row of round-ended bars from a step count set at construction and a zero-based current
 * step that setStep changes. The size is fixed once in the constructor, because one bar is long
 * whichever valid step is current.
 */
#include "app/account/step_indicator.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

namespace qm {
namespace {

constexpr double kLong = 24;
constexpr double kShort = 8;
constexpr double kHeight = 8;
constexpr double kGap = 8;

}  // namespace

StepIndicator::StepIndicator(int steps, QWidget* parent) : QWidget(parent), m_steps(steps) {
    setObjectName(QStringLiteral("step-indicator"));
    setFixedSize(sizeHint());
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void StepIndicator::setStep(int step) {
    // std::exchange stores the new step and returns the old one, so setting the same step again
    // schedules no repaint.
    if (std::exchange(m_step, step) != step) update();
}

QSize StepIndicator::sizeHint() const {
    // One long bar, then a gap and a short bar for each further step: two steps give 24 + 1 * (8 +
    // 8) = 40 by 8.
    return QSize(int(kLong + (m_steps - 1) * (kShort + kGap)), int(kHeight));
}

void StepIndicator::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    for (int i = 0; i < m_steps; ++i) {
        const double width = i == m_step ? kLong : kShort;
        const QColor color = i <= m_step ? colors.primary : ui::withOpacity(colors.outline, 0.3);
        paintBox(painter, QRectF(x, 0, width, kHeight), kHeight / 2, color);
        x += width + kGap;
    }
}

}  // namespace qm
