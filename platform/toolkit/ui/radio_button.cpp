/*
 * Draws a radio from one progress value that drives both the ring's colour and the dot's radius;
 * the measurements come from the kit theme.
 */
#include "platform/toolkit/ui/radio_button.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

namespace qm::ui {

RadioButton::RadioButton(QWidget* parent) : ToggleButton(parent) {
    setAutoExclusive(true);
}

const CheckStyle& RadioButton::toggleStyle() const { return KitTheme::instance().styles().radio; }

void RadioButton::paintEvent(QPaintEvent*) {
    const CheckStyle& s = toggleStyle();
    const double t = progress();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(s.disabledOpacity);
    const QPointF c = QRectF(rect()).center();
    // The pen straddles the circle, so half its width must fit inside the size: size 20 with a
    // border of 2 gives a radius of 9 and an outer edge at 10.
    const double r = (s.size - s.borderWidth) / 2;
    p.setPen(QPen(lerpColor(s.borderColor, s.activeColor, t), s.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    if (t <= 0) return;
    p.setPen(Qt::NoPen);
    p.setBrush(s.activeColor);
    p.drawEllipse(c, s.dotDiameter / 2 * t, s.dotDiameter / 2 * t);
}

}  // namespace qm::ui
