/*
 * Draws a rounded chip from the shared theme's chip style and uses QAbstractButton's checked state
 * as its selection. The size hint and the painting add up the same padding, icon size and gap, so
 * a change to one needs the same change in the other. Theme changes trigger both a new layout and
 * a repaint, because the style affects size as well as colour.
 */
#include "platform/toolkit/ui/chip.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qm::ui {

Chip::Chip(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    // Without this setChecked() has no effect, and setSelected() relies on it.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // Passing this as context ends the connection when the chip is destroyed, while the theme
    // lives on.
    connect(&KitTheme::instance(), &KitTheme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void Chip::setIcon(const Icon& icon) {
    m_icon = icon;
    updateGeometry();
    update();
}

void Chip::setSelected(bool selected, Animate) {
    // The chip's look switches at once; there is no motion between its two states.
    setChecked(selected);
}

QSize Chip::sizeHint() const {
    const ChipStyle& s = KitTheme::instance().styles().chip;
    double w = QFontMetricsF(s.font).horizontalAdvance(text()) + s.padding.left() + s.padding.right();
    if (!m_icon.isNull()) w += s.iconSize + s.iconGap;
    return QSizeF(w, s.height).toSize();
}

void Chip::paintEvent(QPaintEvent*) {
    const ChipStyle& s = KitTheme::instance().styles().chip;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(s.disabledOpacity);
    const double inset = s.borderWidth / 2;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Caps the corners at a half circle: a chip 32 high with border 1 has a shape 31 high, so a
    // style radius of 100 becomes 15.5.
    const double radius = std::min(s.radius, shape.height() / 2);
    p.setPen(s.borderWidth > 0 ? QPen(s.borderColor, s.borderWidth) : QPen(Qt::NoPen));
    p.setBrush(isChecked() ? s.selectedBackground : s.background);
    p.drawRoundedRect(shape, radius, radius);
    double x = s.padding.left();
    if (!m_icon.isNull()) {
        paintIcon(p, visualRect(this, QRectF(x, 0, s.iconSize, height())), m_icon, s.labelColor, s.iconSize);
        x += s.iconSize + s.iconGap;
    }
    p.setFont(s.font);
    p.setPen(s.labelColor);
    p.drawText(visualRect(this, QRectF(x, 0, width() - x - s.padding.right(), height())), Qt::AlignVCenter | Qt::AlignLeft,
               text());
}

}  // namespace qm::ui
