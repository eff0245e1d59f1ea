/*
 * Paints a button by hand and runs its action on a left-button release. Busy and active are
 * independent flags: either can block the tap, busy swaps the label for a spinner, and inactive
 * fades the background. While busy, a repeating animation drives the repaints that turn the
 * spinner.
 */
#include "app/account/action_button.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr double kRadius = 12;
constexpr double kSpinner = 24;

}  // namespace

// The height is scaled once, here, so a later change of scale does not reach an existing button.
// The animation is a child of the button and goes with it.
ActionButton::ActionButton(const QString& viewKey, const QString& label, Tone tone, std::function<void()> onPress,
                           double height, QWidget* parent)
    : QWidget(parent),
      m_label(label),
      m_tone(tone),
      m_onPress(std::move(onPress)),
      m_height(scaledSpacing(height)),
      m_turn(new ui::AnimationController(ui::KitTheme::instance().styles().progress.period, this)) {
    setObjectName(viewKey);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_turn, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void ActionButton::setBusy(bool busy) {
    // The exchange yields the old value, so setting the same state again does not restart a
    // running spinner.
    if (std::exchange(m_busy, busy) == busy) return;
    if (busy) m_turn->repeat(false);
    else m_turn->stop();
    update();
}

void ActionButton::setActive(bool active) {
    if (std::exchange(m_active, active) != active) update();
}

QSize ActionButton::sizeHint() const { return QSize(200, int(std::ceil(m_height))); }

void ActionButton::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const QColor base = m_tone == Tone::error ? theme.colors.error : theme.colors.primary;
    // White on the error colour in both themes, as a warning reads best.
    const QColor onBase = m_tone == Tone::error ? QColor(Qt::white) : theme.colors.onPrimary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()), kRadius, m_active ? base : ui::withOpacity(base, 0.3));
    if (m_busy) {
        // Half the spinner's size, 12 each way, is taken from the centre to get its top left
        // corner.
        const QRectF spinner(QRectF(rect()).center() - QPointF(kSpinner, kSpinner) / 2, QSizeF(kSpinner, kSpinner));
        paintSpinner(painter, spinner, onBase, 2, m_turn->value());
        return;
    }
    QFont font = theme.text.labelLarge;
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(onBase);
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

void ActionButton::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the button cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    event->accept();
    if (m_busy || !m_active) return;
    toggleHaptic();
    if (m_onPress) {
        // The copy keeps the callable alive if the action destroys this button, and no member is
        // touched after the call.
        const auto action = m_onPress;
        action();
    }
}

}  // namespace qm
