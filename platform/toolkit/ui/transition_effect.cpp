/*
 * Draws a widget through a pixmap of itself, with opacity, slide and scale applied at paint time,
 * so its geometry stays untouched. The setters store a value and, if it differs, pass through
 * changed(), which decides whether the effect is enabled and asks for a repaint. The transition
 * functions connect a controller's value to one of these setters.
 */
#include "platform/toolkit/ui/transition_effect.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>
#include <QWidget>

namespace qm::ui {

TransitionEffect::TransitionEffect(QObject* parent) : QGraphicsEffect(parent) {
    setEnabled(false);
}

TransitionEffect* TransitionEffect::of(QWidget* widget) {
    if (auto* effect = qobject_cast<TransitionEffect*>(widget->graphicsEffect())) return effect;
    auto* effect = new TransitionEffect(widget);
    // A widget holds one graphics effect at a time, so Qt deletes an effect of another type that
    // was installed here.
    widget->setGraphicsEffect(effect);  // the widget takes ownership
    return effect;
}

void TransitionEffect::setOpacity(double opacity) {
    if (std::exchange(m_opacity, opacity) != opacity) changed();
}

void TransitionEffect::setSlide(QPointF fraction) {
    if (std::exchange(m_slide, fraction) != fraction) changed();
}

void TransitionEffect::setScale(double scale) {
    if (std::exchange(m_scale, scale) != scale) changed();
}

void TransitionEffect::changed() {
    setEnabled(m_opacity < 1 || !m_slide.isNull() || m_scale != 1);
    // Qt keeps the effect's bounds until told otherwise; without this call a new slide or scale
    // could be cut off at the old ones.
    updateBoundingRect();
    update();
}

// Covers both the moved picture and the widget's own place. For a 200 x 100 rect at the origin,
// slide (0.5, 0) and scale 1.2, the picture is 240 x 120 centred at (200, 50); united with the
// rect, that spans x 0 to 320 and y -10 to 110. Scales below 1 count as 1 here.
QRectF TransitionEffect::boundingRectFor(const QRectF& rect) const {
    const QPointF shift(m_slide.x() * rect.width(), m_slide.y() * rect.height());
    const double grow = std::max(1.0, m_scale);
    const QSizeF size = rect.size() * grow;
    QRectF r(QPointF(), size);
    r.moveCenter(rect.center() + shift);
    return r.united(rect);
}

void TransitionEffect::draw(QPainter* painter) {
    if (m_opacity <= 0) return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * std::clamp(m_opacity, 0.0, 1.0));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Painter transforms act on the picture in reverse order: it is scaled about its centre first
    // and shifted last, so the slide stays a fraction of the unscaled size.
    painter->translate(m_slide.x() * source.width(), m_slide.y() * source.height());
    const QPointF centre = source.center();
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

void fadeTransition(QWidget* widget, AnimationController* controller, Curve curve) {
    auto* effect = TransitionEffect::of(widget);
    auto apply = [effect, controller, curve] { effect->setOpacity(curve.transform(controller->value())); };
    // With the effect as the connection's context, the connection ends when the effect is
    // destroyed, and the lambda never runs with a dangling pointer to it.
    QObject::connect(controller, &AnimationController::valueChanged, effect, apply);
    // Sets the look for the controller's current value now, instead of leaving the old one until
    // the first change.
    apply();
}

void slideTransition(QWidget* widget, AnimationController* controller, QPointF begin, QPointF end, Curve curve) {
    auto* effect = TransitionEffect::of(widget);
    // Slides are given left to right; right to left they run the other way, as the pages do.
    auto apply = [=] {
        const QPointF slide = lerp(begin, end, curve.transform(controller->value()));
        // The layout direction is read on each change, and only x is mirrored: (1, 0) becomes (-1,
        // 0) right to left.
        effect->setSlide(widget->layoutDirection() == Qt::RightToLeft ? QPointF(-slide.x(), slide.y()) : slide);
    };
    QObject::connect(controller, &AnimationController::valueChanged, effect, apply);
    apply();
}

// Can be combined with a fade and a slide on the same widget, since they share one effect and each
// sets only its own value.
void scaleTransition(QWidget* widget, AnimationController* controller, double begin, double end, Curve curve) {
    auto* effect = TransitionEffect::of(widget);
    auto apply = [=] { effect->setScale(lerp(begin, end, curve.transform(controller->value()))); };
    QObject::connect(controller, &AnimationController::valueChanged, effect, apply);
    apply();
}

}  // namespace qm::ui
