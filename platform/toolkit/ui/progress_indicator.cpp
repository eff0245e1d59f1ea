/*
 * Draws a ring that shows either a fraction or, with no value set, an endless turning arc.
 * updateMotion() decides whether the animation runs, and is called when the value changes or the
 * widget is shown; hiding stops it. Each animation tick requests a repaint, and paintEvent() turns
 * phase() into the arc.
 */
#include "platform/toolkit/ui/progress_indicator.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"

#include <QPainter>

#include <cmath>
#include <utility>

namespace qm::ui {

ProgressIndicator::ProgressIndicator(QWidget* parent)
    : QWidget(parent), m_motion(new AnimationController(Millis(0), this)) {
    connect(m_motion, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&KitTheme::instance(), &KitTheme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void ProgressIndicator::setValue(std::optional<double> value) {
    if (std::exchange(m_value, value) == value) return;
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

double ProgressIndicator::phase() const { return m_motion->value(); }

void ProgressIndicator::showEvent(QShowEvent*) { updateMotion(); }
void ProgressIndicator::hideEvent(QHideEvent*) { m_motion->stop(); }

void ProgressIndicator::updateMotion() {
    // Only an indeterminate indicator on screen keeps the frame driver busy.
    if (m_value || !isVisible()) {
        m_motion->stop();
        return;
    }
    // A running arc is left alone, since a restart would make it jump.
    if (m_motion->isAnimating()) return;
    m_motion->setDuration(KitTheme::instance().styles().progress.period);
    m_motion->repeat(false);
}

QSize ProgressIndicator::sizeHint() const {
    const ProgressStyle& s = KitTheme::instance().styles().progress;
    return QSizeF(s.circularSize, s.circularSize).toSize();
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
    const ProgressStyle& s = KitTheme::instance().styles().progress;
    const QColor color = m_color.isValid() ? m_color : s.color;
    const double t = phase();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double stroke = m_stroke.value_or(s.strokeWidth);
    // The pen is centred on the ring's line, so taking off one stroke keeps the outer edge inside:
    // 40 with stroke 4 gives a ring of 36.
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
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. 90
        // starts at the top and a negative span runs clockwise: 0.25 gives -1440, a quarter turn.
        p.drawArc(ring, 90 * 16, int(-360 * 16 * std::clamp(*m_value, 0.0, 1.0)));
        return;
    }
    // An arc that grows and shrinks while the whole turns.
    const double sweep = 20 + 250 * std::abs(std::sin(t * M_PI));
    // One period makes two full turns, and the sweep is 20 at both ends, so the loop has no
    // visible seam; at t = 0.5 the sweep peaks at 270.
    const double start = 90 - t * 720;
    p.drawArc(ring, int(start * 16), int(-sweep * 16));
}

}  // namespace qm::ui
