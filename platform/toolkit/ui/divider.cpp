/*
 * Fills a strip of the theme's thickness across the full width, centred vertically, and lays
 * itself out again when the theme changes.
 */
#include "platform/toolkit/ui/divider.h"

#include "platform/toolkit/ui/kit_theme.h"

#include <QPainter>

#include <cmath>

namespace qm::ui {

Divider::Divider(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&KitTheme::instance(), &KitTheme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize Divider::sizeHint() const {
    // A fractional space is rounded up to whole pixels; the zero width is only a hint, as the
    // Expanding policy lets layouts stretch it.
    return QSize(0, int(std::ceil(KitTheme::instance().styles().divider.space)));
}

void Divider::paintEvent(QPaintEvent*) {
    const DividerStyle& s = KitTheme::instance().styles().divider;
    QPainter p(this);
    p.fillRect(QRectF(0, (height() - s.thickness) / 2, width(), s.thickness), s.color);
}

}  // namespace qm::ui
