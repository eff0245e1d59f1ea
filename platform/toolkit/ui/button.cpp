/*
 * Measures and paints a button from a ButtonStyle in two free functions, and wraps them in a
 * widget that picks the style and drives the hover and press tint. Pointer, press and enabled
 * changes lead to updateOverlay(), which animates m_overlay towards a target opacity. Its value
 * changes trigger repaints, and paintEvent() passes the current value to paintButton(). The style
 * is looked up again on each use, so a theme change needs only a new measurement and a repaint.
 */
#include "platform/toolkit/ui/button.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace qm::ui {

// The content plus padding, raised to the style's minimum. A label 60 wide with padding of 16 a
// side, an 18 icon and a gap of 8 gives 60 + 32 + 26 = 118. With an empty label the gap is
// dropped: 32 + 18 = 50, which a minimum width of 64 raises to 64.
QSizeF buttonSize(const ButtonStyle& style, const QString& label, bool hasIcon) {
    const QFontMetricsF fm(style.font);
    double w = fm.horizontalAdvance(label) + style.padding.left() + style.padding.right();
    if (hasIcon) w += style.iconSize + (label.isEmpty() ? 0 : style.iconGap);
    const double h = std::max(fm.height(), hasIcon ? style.iconSize : 0.0) + style.padding.top() + style.padding.bottom();
    return {std::max(w, style.minimumSize.width()), std::max(h, style.minimumSize.height())};
}

void paintButton(QPainter& p, const QRectF& rect, const ButtonStyle& style, const QString& label, const Icon& icon,
                 bool enabled, double overlay) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor background = enabled ? style.background : style.disabledBackground;
    const QColor foreground = enabled ? style.foreground : style.disabledForeground;
    const QColor border = enabled ? style.borderColor : style.disabledBorderColor;
    // A pen is centred on its path, so the shape moves in by half the border to keep the stroke
    // inside rect.
    const double inset = style.borderWidth / 2;
    const QRectF shape = rect.adjusted(inset, inset, -inset, -inset);
    // Capped at half the height, so a large radius gives a pill: 100 on a shape 40 high becomes
    // 20.
    const double radius = std::min(style.radius, shape.height() / 2);
    if (enabled && style.elevation > 0 && style.shadowColor.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(style.shadowColor, 0.5));
        p.drawRoundedRect(shape.translated(0, style.elevation / 2), radius, radius);
    }
    p.setPen(style.borderWidth > 0 && border.isValid() ? QPen(border, style.borderWidth) : QPen(Qt::NoPen));
    p.setBrush(background.isValid() ? background : QColor(Qt::transparent));
    p.drawRoundedRect(shape, radius, radius);
    if (overlay > 0) {
        p.setPen(Qt::NoPen);
        // Takes the enabled foreground even when disabled, so a button disabled while tinted keeps
        // its tint colour as the tint fades out.
        p.setBrush(withOpacity(style.foreground, overlay));
        p.drawRoundedRect(shape, radius, radius);
    }
    const QFontMetricsF fm(style.font);
    // The label gets at most the room left by the padding and the icon; a longer one is elided to
    // this width below.
    const double labelWidth = std::min(fm.horizontalAdvance(label),
                                       rect.width() - style.padding.left() - style.padding.right() -
                                           (icon.isNull() ? 0 : style.iconSize + style.iconGap));
    const double contentWidth = labelWidth + (icon.isNull() ? 0 : style.iconSize + (label.isEmpty() ? 0 : style.iconGap));
    // The icon leads the label: on its right when laid out right to left.
    const Qt::LayoutDirection direction = paintDirection(p);
    // Icon and label are centred as one group. With content 86 wide in a rect of 118, x starts at
    // 59 - 43 = 16.
    double x = rect.center().x() - contentWidth / 2;
    if (!icon.isNull()) {
        const QRectF iconBox(x, rect.center().y() - style.iconSize / 2, style.iconSize, style.iconSize);
        paintIcon(p, visualRect(direction, rect, iconBox), icon, foreground, style.iconSize);
        x += style.iconSize + style.iconGap;
    }
    p.setFont(style.font);
    p.setPen(foreground);
    p.drawText(visualRect(direction, rect, QRectF(x, rect.top(), labelWidth, rect.height())),
               Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(label, Qt::ElideRight, labelWidth));
    p.restore();
}

Button::Button(ButtonKind kind, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_overlay(new AnimationController(Millis(0), this)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(m_overlay, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    // isDown() already has its new value when these signals arrive, so updateOverlay() can read it
    // directly.
    connect(this, &QAbstractButton::pressed, this, &Button::updateOverlay);
    connect(this, &QAbstractButton::released, this, &Button::updateOverlay);
    // A new theme may bring another font or padding, so the size is asked for again as well as the
    // look.
    connect(&KitTheme::instance(), &KitTheme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

// A style set on the button wins over the theme's style for its kind; setting an empty optional
// brings the theme's back.
ButtonStyle Button::buttonStyle() const {
    if (m_style) return *m_style;
    const KitStyles& s = KitTheme::instance().styles();
    switch (m_kind) {
    case ButtonKind::filled: return s.filledButton;
    case ButtonKind::elevated: return s.elevatedButton;
    case ButtonKind::outlined: return s.outlinedButton;
    case ButtonKind::text: return s.textButton;
    case ButtonKind::tonal: return s.tonalButton;
    }
    return s.filledButton;
}

void Button::setIcon(const Icon& icon) {
    if (std::exchange(m_icon, icon) == icon) return;
    updateGeometry();
    update();
}

void Button::setButtonStyle(std::optional<ButtonStyle> style) {
    m_style = std::move(style);
    updateGeometry();
    update();
}

QSize Button::sizeHint() const {
    // Rounded up: a label cut to a whole pixel less than its width would be elided.
    const QSizeF size = buttonSize(buttonStyle(), text(), !m_icon.isNull());
    // A width of 117.3 becomes 118.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// Leaves the label out, so a layout may squeeze the button below its text, which is then elided.
QSize Button::minimumSizeHint() const {
    return buttonStyle().minimumSize.toSize();
}

void Button::updateOverlay() {
    const ButtonStyle style = buttonStyle();
    // The order matters: disabled clears the tint whatever the pointer does, and pressed wins over
    // hovered, as a pressed button is usually under the pointer too.
    const double target = !isEnabled() ? 0
                          : isDown()   ? style.pressedOverlayOpacity
                          : underMouse() ? style.hoverOverlayOpacity
                                         : 0;
    m_overlay->setDuration(style.stateDuration);
    m_overlay->animateTo(target, style.stateDuration);
}

void Button::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    updateOverlay();
}

void Button::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    updateOverlay();
}

void Button::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // Disabling a hovered or pressed button brings no leave or release to rely on, so the tint is
    // updated here.
    if (event->type() == QEvent::EnabledChange) updateOverlay();
}

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintButton(p, rect(), buttonStyle(), text(), m_icon, isEnabled(), m_overlay->value());
}

}  // namespace qm::ui
