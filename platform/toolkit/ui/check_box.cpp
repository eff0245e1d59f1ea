/*
 * Paints the square from one progress value t, inherited from ToggleButton, together with the
 * checkbox entry of the shared theme. As t rises from 0 to 1 the border colour moves towards the
 * active colour, the fill gains opacity and the tick grows. At 1 the border pen is dropped and the
 * fill alone shapes the box.
 */
#include "platform/toolkit/ui/check_box.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>
#include <QPainterPath>

namespace qm::ui {

CheckBox::CheckBox(QWidget* parent) : ToggleButton(parent) {}

const CheckStyle& CheckBox::toggleStyle() const { return KitTheme::instance().styles().checkbox; }

void CheckBox::paintEvent(QPaintEvent*) {
    const CheckStyle& s = toggleStyle();
    const double t = progress();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(s.disabledOpacity);
    QRectF box(0, 0, s.size, s.size);
    box.moveCenter(QRectF(rect()).center());
    // A pen stroke straddles its path, so the rectangle shrinks by half the border: with size 18
    // and border 2 the path is 16 wide and the stroke reaches exactly 18.
    const double inset = s.borderWidth / 2;
    p.setPen(t < 1 ? QPen(lerpColor(s.borderColor, s.activeColor, t), s.borderWidth) : QPen(Qt::NoPen));
    p.setBrush(withOpacity(s.activeColor, t));
    p.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), s.radius, s.radius);
    if (t <= 0) return;
    // The tick is drawn along its path up to the current progress.
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.3);
    QPen pen(s.checkColor, s.borderWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double length = tick.length() * t;
    QPainterPath partial;
    partial.moveTo(tick.pointAtPercent(0));
    // Twenty samples by arc length follow the bend of the tick; at t = 0.5 the last one lies
    // halfway along its total length.
    for (int i = 1; i <= 20; ++i) {
        const double at = tick.percentAtLength(length * i / 20);
        partial.lineTo(tick.pointAtPercent(at));
    }
    p.drawPath(partial);
}

}  // namespace qm::ui
