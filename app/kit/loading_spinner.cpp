/*
 * Draws a spinner whose angle comes from a repeating animation owned by the widget. Animation
 * steps and theme changes only ask for a repaint; the colour is looked up while painting, so a
 * spinner without its own colour follows the theme.
 */
#include "app/kit/loading_spinner.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"

#include <QPainter>

namespace qm {

LoadingSpinner::LoadingSpinner(double size, std::optional<QColor> color, double strokeWidth, QWidget* parent)
    : QWidget(parent),
      m_size(size),
      m_color(color),
      m_strokeWidth(strokeWidth),
      m_turn(new ui::AnimationController(ui::KitTheme::instance().styles().progress.period, this)) {
    setObjectName(QStringLiteral("loading-spinner"));
    connect(m_turn, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QColor LoadingSpinner::color() const { return m_color.value_or(ActiveTheme::instance().colors().primary); }

QSize LoadingSpinner::sizeHint() const { return QSizeF(m_size, m_size).toSize(); }

// The animation is started on show and stopped on hide, so a hidden spinner does not keep ticking.
void LoadingSpinner::showEvent(QShowEvent*) { m_turn->repeat(false); }
void LoadingSpinner::hideEvent(QHideEvent*) { m_turn->stop(); }

void LoadingSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Centres the fixed-size box: a size of 24 in a widget 40 wide starts at 8.
    const QRectF box(QPointF(width() - m_size, height() - m_size) / 2, QSizeF(m_size, m_size));
    paintSpinner(p, box, color(), m_strokeWidth, m_turn->value());
}

}  // namespace qm
