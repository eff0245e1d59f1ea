#include "platform/toolkit/ui/radio_button.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

namespace qm::ui {

RadioButton::RadioButton(QWidget* parent) : QAbstractButton(parent), m_dot(new AnimationController(Millis(0), this)) {
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    connect(m_dot, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&KitTheme::instance(), &KitTheme::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        m_dot->animateTo(on ? 1 : 0, KitTheme::instance().styles().radio.duration);
    });
}

void RadioButton::setSelected(bool selected, Animate animate) {
    setChecked(selected);
    if (animate == Animate::No) m_dot->setValue(selected ? 1 : 0);
}

QSize RadioButton::sizeHint() const {
    const double side = KitTheme::instance().styles().radio.hitSize;
    return QSizeF(side, side).toSize();
}

void RadioButton::paintEvent(QPaintEvent*) {
    const CheckStyle& s = KitTheme::instance().styles().radio;
    const double t = m_dot->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(s.disabledOpacity);
    const QPointF c = QRectF(rect()).center();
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
