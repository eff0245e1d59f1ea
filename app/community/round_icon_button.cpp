/*
 * Draws an icon button whose face, border and glyph fall back to the active theme's colours when
 * none are set. The setters for icon, shape, colours and busy state store their value and ask for
 * a repaint, a theme change asks for one too, and paintEvent reads all of it afresh. While busy, a
 * child spinner stands where the glyph would be and the button is disabled.
 */
#include "app/community/round_icon_button.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/loading_spinner.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

namespace qm {
namespace {
constexpr double kTileRadius = 10;
constexpr double kSpinnerShare = 0.45;
}  // namespace

RoundIconButton::RoundIconButton(ui::Icon icon, double diameter, double iconSize, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_diameter(diameter), m_iconSize(iconSize) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void RoundIconButton::setIcon(ui::Icon icon) {
    // std::exchange stores the new icon and returns the old one, so setting the same icon again
    // costs no repaint.
    if (std::exchange(m_icon, icon) != icon) update();
}

void RoundIconButton::setShape(Shape shape) {
    m_shape = shape;
    update();
}

void RoundIconButton::setColors(std::optional<QColor> face, std::optional<QColor> border, std::optional<QColor> glyph) {
    m_face = std::move(face);
    m_border = std::move(border);
    m_glyph = std::move(glyph);
    update();
}

void RoundIconButton::setBusy(bool busy) {
    if (std::exchange(m_busy, busy) == busy) return;
    setEnabled(!busy);
    // The spinner is made the first time the button turns busy and is only shown or hidden after
    // that. Its side is 45% of the diameter but at least 12: a diameter of 40 gives 18, one of 20
    // gives 12 rather than 9.
    auto* spinner = findChild<LoadingSpinner*>();
    if (busy && !spinner) {
        const double size = std::max(12.0, m_diameter * kSpinnerShare);
        spinner = new LoadingSpinner(size, m_glyph, 2, this);
        spinner->setGeometry(QRectF(QPointF(), QSizeF(size, size)).translated((width() - size) / 2, (height() - size) / 2).toRect());
    }
    if (spinner) spinner->setVisible(busy);
    update();
}

QSize RoundIconButton::sizeHint() const { return QSize(int(std::ceil(m_diameter)), int(std::ceil(m_diameter))); }

void RoundIconButton::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A busy button is disabled as well, but it keeps full strength; only an idle disabled one
    // fades.
    if (!isEnabled() && !m_busy) p.setOpacity(0.5);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = m_face.value_or(colors.surface);
    const QColor border = m_border.value_or(ui::withOpacity(colors.outline, 0.3));
    const double radius = m_shape == Shape::circle ? face.height() / 2 : kTileRadius;
    paintBox(p, face, radius, fill, border, 1);
    if (isDown()) paintBox(p, face, radius, ui::withOpacity(colors.onSurface, 0.08));
    if (!m_busy) ui::paintIcon(p, face.translated(m_iconOffset), m_icon, m_glyph.value_or(colors.onSurfaceVariant), m_iconSize);
}

}  // namespace qm
