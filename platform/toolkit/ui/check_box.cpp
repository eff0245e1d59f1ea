#include "platform/toolkit/ui/check_box.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>
#include <QPainterPath>

namespace qm::ui {

CheckBox::CheckBox(QWidget* parent) : QAbstractButton(parent), m_check(new AnimationController(Millis(0), this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    connect(m_check, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&KitTheme::instance(), &KitTheme::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        m_check->animateTo(on ? 1 : 0, KitTheme::instance().styles().checkbox.duration);
    });
}

void CheckBox::setSelected(bool selected, Animate animate) {
    setChecked(selected);
    if (animate == Animate::No) m_check->setValue(selected ? 1 : 0);
}

QSize CheckBox::sizeHint() const {
    const double side = KitTheme::instance().styles().checkbox.hitSize;
    return QSizeF(side, side).toSize();
}

void CheckBox::paintEvent(QPaintEvent*) {
    const CheckStyle& s = KitTheme::instance().styles().checkbox;
    const double t = m_check->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(s.disabledOpacity);
    QRectF box(0, 0, s.size, s.size);
    box.moveCenter(QRectF(rect()).center());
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
    for (int i = 1; i <= 20; ++i) {
        const double at = tick.percentAtLength(length * i / 20);
        partial.lineTo(tick.pointAtPercent(at));
    }
    p.drawPath(partial);
}

}  // namespace qm::ui
