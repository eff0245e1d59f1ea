/*
 * Draws a switch from one animated position. A change of the checked state, by click or by code,
 * starts the animation through toggled, each step asks for a repaint, and paintEvent() derives
 * colours, outline and thumb from the value. Sizes are read from the theme at each paint.
 */
#include "platform/toolkit/ui/switch_button.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

namespace qm::ui {

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent), m_position(new AnimationController(Millis(0), this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    connect(m_position, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&KitTheme::instance(), &KitTheme::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        m_position->animateTo(on ? 1 : 0, KitTheme::instance().styles().switchStyle.duration, Curve::easeInOut());
    });
}

// setChecked() starts the animation through toggled when the state changes, so the direct
// setValue() for Animate::No has to come after it.
void SwitchButton::setSelected(bool selected, Animate animate) {
    setChecked(selected);
    if (animate == Animate::No) m_position->setValue(selected ? 1 : 0);
}

double SwitchButton::position() const { return m_position->value(); }

QSize SwitchButton::sizeHint() const {
    return KitTheme::instance().styles().switchStyle.trackSize.toSize();
}

void SwitchButton::paintEvent(QPaintEvent*) {
    const SwitchStyle& s = KitTheme::instance().styles().switchStyle;
    const double t = m_position->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF track(QPointF(), s.trackSize);
    track.moveCenter(QRectF(rect()).center());
    // Half the height rounds the ends and limits the thumb's travel: a track of 52 by 32 gives 16,
    // with thumb centres from 16 to 36.
    const double r = track.height() / 2;
    // The outline thins as the switch turns on: a width of 2 is 1.5 at t = 0.25. At 1 the pen is
    // dropped, because Qt draws a pen of width 0 as a one-pixel line.
    const double outline = s.trackOutlineWidth * (1 - t);
    p.setPen(outline > 0 ? QPen(withOpacity(s.trackOutline, 1 - t), outline) : QPen(Qt::NoPen));
    p.setBrush(lerpColor(s.trackUnselected, s.trackSelected, t));
    p.drawRoundedRect(track.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2), r, r);
    const double d = lerp(s.thumbDiameterUnselected, s.thumbDiameterSelected, t);
    // The thumb travels towards the trailing end: leftwards right to left.
    const QPointF centre(visualX(layoutDirection(), track, lerp(track.left() + r, track.right() - r, t)),
                         track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(lerpColor(s.thumbUnselected, s.thumbSelected, t));
    p.drawEllipse(centre, d / 2, d / 2);
}

}  // namespace qm::ui
