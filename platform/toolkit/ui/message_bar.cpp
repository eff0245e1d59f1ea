/*
 * Wraps one content widget in a padded, rounded bar that it sizes and paints itself. Padding,
 * shadow and the fallback radius are read from the theme at each use, while background and
 * duration stay as constructed. heightForWidth() and resizeEvent() must take off the same padding,
 * or the content gets another height than it asked for.
 */
#include "platform/toolkit/ui/message_bar.h"

#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>
#include <QPainterPath>

namespace qm::ui {

MessageBar::MessageBar(QWidget* content, QColor background, Millis duration, std::optional<double> radius)
    : m_content(content), m_background(background), m_duration(duration), m_radius(radius) {
    setObjectName(QStringLiteral("message-bar"));
    // The bar becomes the content's parent and so deletes it; content must not be null.
    content->setParent(this);
    setAttribute(Qt::WA_TranslucentBackground);
}

double MessageBar::radius() const { return m_radius.value_or(KitTheme::instance().styles().messageBar.radius); }

int MessageBar::heightForWidth(int width) const {
    const QMarginsF pad = KitTheme::instance().styles().messageBar.padding;
    const int inner = int(width - pad.left() - pad.right());
    // With 16 of padding on each side, a bar 300 wide asks for the content's height at 268.
    const int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : m_content->sizeHint().height();
    return int(std::ceil(h + pad.top() + pad.bottom()));
}

void MessageBar::resizeEvent(QResizeEvent*) {
    const QMarginsF pad = KitTheme::instance().styles().messageBar.padding;
    m_content->setGeometry(QRectF(rect()).marginsRemoved(visualMargins(layoutDirection(), pad)).toAlignedRect());
}

void MessageBar::paintEvent(QPaintEvent*) {
    const auto& style = KitTheme::instance().styles().messageBar;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const double radius = this->radius();
    // A soft shadow in a few widening rings below the bar: enough for a 6-high elevation.
    if (style.elevation > 0 && style.shadowColor.isValid()) {
        p.setPen(Qt::NoPen);
        // Widest and faintest first: at elevation 6 the passes grow by 3, 2 and 1 and use 1/4, 1/3
        // and 1/2 of the shadow's alpha.
        for (int i = 3; i >= 1; --i) {
            QColor c = style.shadowColor;
            c.setAlphaF(float(style.shadowColor.alphaF() / (i + 1)));
            p.setBrush(c);
            const double grow = style.elevation * i / 6;
            p.drawRoundedRect(r.adjusted(-grow / 2, grow / 2, grow / 2, grow), radius + grow, radius + grow);
        }
    }
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, m_background);
}

}  // namespace qm::ui
