/*
 * A button base that turns an animation and refuses mouse and keyboard presses while busy, yet
 * stays enabled.
 */
#include "app/kit/busy_button.h"

#include "app/kit/active_theme.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"

#include <QKeyEvent>

namespace qm {

BusyButton::BusyButton(QWidget* parent)
    : QAbstractButton(parent), m_turn(new ui::AnimationController(ui::KitTheme::instance().styles().progress.period, this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(m_turn, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void BusyButton::setBusy(bool busy) {
    if (std::exchange(m_busy, busy) == busy) return;
    if (busy) {
        // Drops a press already under way, so letting go of it after this point doesn't count as a
        // click.
        setDown(false);
        m_turn->repeat(false);
    } else {
        m_turn->stop();
    }
    update();
}

double BusyButton::spin() const { return m_turn->value(); }

bool BusyButton::hitButton(const QPoint& pos) const { return !m_busy && QAbstractButton::hitButton(pos); }

void BusyButton::keyPressEvent(QKeyEvent* event) {
    if (m_busy) {
        // An ignored key event goes on to the parent widget instead of being swallowed here.
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace qm
