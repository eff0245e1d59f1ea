#include "platform/toolkit/ui/progress_indicator.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm::ui {

ProgressIndicator::ProgressIndicator(Shape shape, QWidget* parent)
    : QWidget(parent), m_shape(shape), m_motion(new AnimationController(Millis(0), this)) {
    connect(m_motion, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&KitTheme::instance(), &KitTheme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void ProgressIndicator::setValue(std::optional<double> value) {
    m_value = value;
    updateMotion();
    update();
}

void ProgressIndicator::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ProgressIndicator::setStrokeWidth(std::optional<double> width) {
    m_stroke = width;
    update();
}

void ProgressIndicator::showEvent(QShowEvent*) { updateMotion(); }
void ProgressIndicator::hideEvent(QHideEvent*) { m_motion->stop(); }

void ProgressIndicator::updateMotion() {
    // Only an indeterminate indicator on screen keeps the frame driver busy.
    if (m_value || !isVisible()) {
        m_motion->stop();
        return;
    }
    if (m_motion->isAnimating()) return;
    m_motion->setDuration(KitTheme::instance().styles().progress.period);
    m_motion->repeat(false);
}

QSize ProgressIndicator::sizeHint() const {
    const ProgressStyle& s = KitTheme::instance().styles().progress;
    if (m_shape == Shape::linear) return QSizeF(s.circularSize * 4, s.linearHeight).toSize();
    return QSizeF(s.circularSize, s.circularSize).toSize();
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
    const ProgressStyle& s = KitTheme::instance().styles().progress;
    const QColor color = m_color.isValid() ? m_color : s.color;
    const double t = m_motion->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_shape == Shape::linear) {
        const QRectF track(0, (height() - s.linearHeight) / 2, width(), s.linearHeight);
        p.fillRect(track, s.trackColor);
        double from = 0, to = m_value.value_or(0);
        if (!m_value) {
            // A bar a third of the width sweeping across.
            from = t * 1.33 - 0.33;
            to = from + 0.33;
        }
        // The bar grows from the leading end.
        const QRectF bar(track.left() + std::max(0.0, from) * track.width(), track.top(),
                         (std::min(1.0, to) - std::max(0.0, from)) * track.width(), track.height());
        p.fillRect(visualRect(layoutDirection(), track, bar), color);
        return;
    }
    const double stroke = m_stroke.value_or(s.strokeWidth);
    const double side = std::min(width(), height()) - stroke;
    QRectF ring(0, 0, side, side);
    ring.moveCenter(QRectF(rect()).center());
    if (m_value) {
        p.setPen(QPen(s.trackColor, stroke));
        p.drawEllipse(ring);
    }
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    if (m_value) {
        p.drawArc(ring, 90 * 16, int(-360 * 16 * std::clamp(*m_value, 0.0, 1.0)));
        return;
    }
    // An arc that grows and shrinks while the whole turns.
    const double sweep = 20 + 250 * std::abs(std::sin(t * M_PI));
    const double start = 90 - t * 720;
    p.drawArc(ring, int(start * 16), int(-sweep * 16));
}

}  // namespace qm::ui
