/*
 * Paints a button by hand in one of two looks, a centred spinner while busy or a centred icon and
 * label otherwise, and runs a callback on a left release inside it. The busy flag selects the
 * look, blocks the callback and decides whether the turn animation runs; each animation step
 * repaints the widget. A press does not set the flag: the owner calls setBusy(), and until then a
 * further press runs the callback again.
 */
#include "app/kit/progress_button.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qm {

ProgressButton::ProgressButton(QString label, std::function<void()> onPress, bool isBusy, ui::Icon icon,
                               double height, QWidget* parent)
    : QWidget(parent),
      m_label(std::move(label)),
      m_onPress(std::move(onPress)),
      m_busy(isBusy),
      m_icon(icon),
      m_height(scaledSpacing(height)),
      m_turn(new ui::AnimationController(ui::KitTheme::instance().styles().progress.period, this)) {
    setObjectName(QStringLiteral("progress-button"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_turn, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    // setBusy() ignores an unchanged value, so a button created busy has to start its spinner
    // here.
    if (m_busy) m_turn->repeat(false);
}

void ProgressButton::setBusy(bool busy) {
    // Setting the same state again changes nothing, so a repeated setBusy(true) does not restart
    // the turn.
    if (std::exchange(m_busy, busy) == busy) return;
    if (busy) m_turn->repeat(false);
    else m_turn->stop();
    update();
}

QSize ProgressButton::sizeHint() const { return QSize(200, int(std::ceil(m_height))); }

void ProgressButton::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const ColorScheme& s = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintBox(p, r, scaledSpacing(12), m_busy ? ui::withOpacity(s.primary, 0.5) : s.primary);
    if (m_busy) {
        const double spinner = scaledSpacing(20);
        paintSpinner(p, QRectF(r.center() - QPointF(spinner, spinner) / 2, QSizeF(spinner, spinner)), s.onPrimary, scaledSpacing(2),
                     m_turn->value());
        return;
    }
    QFont font = theme.text.labelLarge;
    font.setWeight(QFont::DemiBold);
    const double iconSize = m_icon.isNull() ? 0 : scaledIconSize(15);
    const double gap = m_icon.isNull() ? 0 : scaledSpacing(8);
    const double labelWidth = QFontMetricsF(font).horizontalAdvance(m_label);
    // Icon, gap and label are centred as one group: 15 + 8 + 77 makes 100, so x starts 50 left of
    // the centre. Without an icon both the icon size and the gap are 0 and the label alone is
    // centred.
    double x = r.center().x() - (iconSize + gap + labelWidth) / 2;
    if (!m_icon.isNull()) {
        ui::paintIcon(p, ui::visualRect(this, QRectF(x, r.center().y() - iconSize / 2, iconSize, iconSize)), m_icon,
                      s.onPrimary, iconSize);
        x += iconSize + gap;
    }
    p.setFont(font);
    p.setPen(s.onPrimary);
    p.drawText(ui::visualRect(this, QRectF(x, r.top(), labelWidth + 1, r.height())), Qt::AlignLeft | Qt::AlignVCenter,
               m_label);
}

void ProgressButton::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the button before letting go cancels the press.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // Accepted before the busy check, so a release on a busy button is used up and does not pass
    // on to the parent.
    event->accept();
    if (m_busy) return;
    toggleHaptic();
    if (m_onPress) m_onPress();
}

}  // namespace qm
