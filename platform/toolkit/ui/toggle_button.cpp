/*
 * Turns a button's checked state into a progress value for subclasses to paint from: a toggle
 * animates the controller towards 0 or 1, and its value changes repaint the button.
 */
#include "platform/toolkit/ui/toggle_button.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"

namespace qm::ui {

// The controller starts with Millis(0) because toggleStyle() is pure virtual and can't be called
// during construction; each toggle passes the real duration.
ToggleButton::ToggleButton(QWidget* parent) : QAbstractButton(parent), m_progress(new AnimationController(Millis(0), this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    connect(m_progress, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&KitTheme::instance(), &KitTheme::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { m_progress->animateTo(on ? 1 : 0, toggleStyle().duration); });
}

void ToggleButton::setSelected(bool selected, Animate animate) {
    setChecked(selected);
    // Has to follow setChecked, whose toggled signal has just called animateTo.
    if (animate == Animate::No) m_progress->setValue(selected ? 1 : 0);
}

QSize ToggleButton::sizeHint() const {
    const double side = toggleStyle().hitSize;
    return QSizeF(side, side).toSize();
}

double ToggleButton::progress() const { return m_progress->value(); }

}  // namespace qm::ui
