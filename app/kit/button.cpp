/*
 * Resolves a button's style against a colour scheme, then measures and paints it. paintButton asks
 * buttonColors for the colours and draws the box, then either the spinner or the icon and label.
 * Button passes it the live state and the active theme's colours at each paint and keeps no
 * colours of its own. Style lengths stay at design size until they are scaled where they are used.
 * sizeHint adds up the same padding, icon, gap and font that paintButton lays out, so the two have
 * to change together.
 */
#include "app/kit/button.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm {

// Fields not named here keep the defaults of ButtonStyle, such as a radius of 12 and a side
// padding of 16.
ButtonStyle ButtonStyle::progress(double height) {
    return {.height = height, .weight = QFont::DemiBold, .feedback = TapFeedback::selection};
}

ButtonStyle ButtonStyle::sheetAction(ButtonFill fill) { return {.fill = fill}; }

// Works on a copy, so the style it is called on stays as it was. accentTo is not touched: a
// gradient would start in the new colour and still end in its old one.
ButtonStyle ButtonStyle::accented(SchemeColor color) const {
    ButtonStyle style = *this;
    style.accent = std::move(color);
    style.ink = fixedColor(Qt::white);
    return style;
}

// A colour set in the style wins over the scheme's role for that fill. An invalid border colour
// means that no border is drawn, which paintButton tests for.
ButtonColors buttonColors(const ButtonStyle& style, const ColorScheme& s) {
    const auto pick = [&s](const SchemeColor& given, QColor fallback) { return given ? given(s) : fallback; };
    switch (style.fill) {
    case ButtonFill::solid: {
        const QColor fill = pick(style.accent, s.primary);
        return {fill, fill, QColor(), pick(style.ink, s.onPrimary)};
    }
    case ButtonFill::gradient:
        return {pick(style.accent, s.primary), pick(style.accentTo, s.secondary), QColor(), pick(style.ink, s.onPrimary)};
    case ButtonFill::outline: {
        const QColor border = pick(style.accent, s.primary);
        // The label falls back to the border colour, not straight to primary, so setting the
        // accent alone recolours both.
        return {Qt::transparent, Qt::transparent, border, pick(style.ink, border)};
    }
    case ButtonFill::tonal: {
        const QColor fill = pick(style.accent, s.secondaryContainer);
        return {fill, fill, QColor(), pick(style.ink, s.onSecondaryContainer)};
    }
    case ButtonFill::destructive: {
        const QColor tint = pick(style.accent, s.error);
        // The fill is a tenth of the tint and the label the tint itself, so one accent drives
        // both.
        const QColor fill = ui::withOpacity(tint, 0.1);
        return {fill, fill, QColor(), pick(style.ink, tint)};
    }
    }
    // Reached only when the fill holds a value outside the enum; all four colours are then
    // invalid.
    return {};
}

void paintButton(QPainter& p, const QRectF& rect, const QString& label, const ui::Icon& icon, const ButtonStyle& style,
                 const ColorScheme& colors, const ButtonState& state, Qt::LayoutDirection direction) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    ButtonColors c = buttonColors(style, colors);
    // Busy fades the fill to half; inactive to less than a third.
    const double fade = state.busy ? 0.5 : (state.enabled ? 1.0 : 0.3);
    // Only fill and border fade; the ink keeps its strength, so the spinner stands out on the
    // half-faded fill. Busy is tested before enabled, so a button that is both busy and disabled
    // gets 0.5, not 0.3.
    c.background = ui::withOpacity(c.background, fade);
    c.backgroundTo = ui::withOpacity(c.backgroundTo, fade);
    // An invalid colour has to stay invalid here, because the next line takes validity as the sign
    // that there is a border.
    if (c.border.isValid()) c.border = ui::withOpacity(c.border, fade);
    const double border = c.border.isValid() ? scaledSpacing(style.borderWidth) : 0;
    // Half the border width is taken off each side so that a stroke centred on the edge stays
    // inside rect: 0.75 a side for a border of 1.5.
    const QRectF box = rect.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    const double radius = scaledSpacing(style.radius);
    if (style.fill == ButtonFill::gradient) {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, c.background);
        gradient.setColorAt(1, c.backgroundTo);
        paintBox(p, box, radius, gradient, c.border, border);
    } else {
        paintBox(p, box, radius, c.background, c.border, border);
    }
    // The pressed look is a thin veil of the ink over the finished fill, so it suits a light or a
    // dark fill without a colour of its own.
    if (state.down && !state.busy) paintBox(p, box, radius, ui::withOpacity(c.ink, 0.12));

    if (state.busy) {
        const double size = scaledSpacing(style.spinnerSize);
        paintSpinner(p, QRectF(box.center() - QPointF(size, size) / 2, QSizeF(size, size)), c.ink,
                     scaledSpacing(style.spinnerStroke), state.spin);
        // This early exit needs its own restore to match the save at the top.
        p.restore();
        return;
    }
    const QFont font = textFont(style.text, style.weight);
    const double iconSize = icon.isNull() ? 0 : scaledIconSize(style.iconSize);
    const double gap = icon.isNull() ? 0 : scaledSpacing(style.iconGap);
    // Space left for the label, never below 0 on a very narrow button. At scale 1 a box 200 wide
    // with an icon leaves 200 - 32 - 15 - 8 = 145.
    const double room = std::max(0.0, box.width() - 2 * scaledSpacing(style.sidePadding) - iconSize - gap);
    const QString shown = QFontMetricsF(font).elidedText(label, Qt::ElideRight, room);
    const double labelWidth = QFontMetricsF(font).horizontalAdvance(shown);
    // Icon, gap and label are centred as one group. With a 60 wide label in that box the group is
    // 83 wide, so the icon starts at 58.5 and the label at 81.5.
    double x = box.center().x() - (iconSize + gap + labelWidth) / 2;
    if (!icon.isNull()) {
        const QRectF logical(x, box.center().y() - iconSize / 2, iconSize, iconSize);
        // Positions are worked out left to right and mirrored only at drawing, so x advances the
        // same way in both directions.
        ui::paintIcon(p, ui::visualRect(direction, box, logical), icon, c.ink, iconSize);
        x += iconSize + gap;
    }
    p.setFont(font);
    p.setPen(c.ink);
    // The extra pixel of width is slack for rounding, so the last glyph is not clipped.
    p.drawText(ui::visualRect(direction, box, QRectF(x, box.top(), labelWidth + 1, box.height())),
               Qt::AlignHCenter | Qt::AlignVCenter, shown);
    p.restore();
}

Button::Button(const QString& viewKey, const QString& label, ButtonStyle style, std::function<void()> onPressed,
               QWidget* parent)
    : BusyButton(parent), m_style(std::move(style)) {
    setObjectName(viewKey);
    setText(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height comes from the style alone, so it can be fixed before an icon is set.
    setFixedHeight(sizeHint().height());
    // Its lengths scale with the window: a page not rebuilt on a resize still gives the label room.
    connect(&ResponsiveMetricsNotifier::instance(), &ResponsiveMetricsNotifier::changed, this, [this] {
        setFixedHeight(sizeHint().height());
        updateGeometry();
    });
    connect(this, &QAbstractButton::clicked, this, [this, action = std::move(onPressed)] {
        // Has to come before the action: m_style belongs to this button, which may be gone once
        // the action returns.
        giveFeedback(m_style.feedback);
        // Copied: the action may close the view that holds this button.
        if (const auto run = action) run();
    });
}

void Button::setIcon(ui::Icon icon) {
    // Setting the same icon again costs no layout or repaint. A new one can change the width,
    // since a null icon takes neither icon size nor gap.
    if (std::exchange(m_icon, icon) == icon) return;
    updateGeometry();
    update();
}

void Button::setButtonStyle(ButtonStyle style) {
    m_style = std::move(style);
    // The fixed height does not follow sizeHint by itself, so it is set again for the new style.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    update();
}

// A new ButtonFill value needs a name here as well as colours in buttonColors.
QString Button::fillName() const {
    switch (m_style.fill) {
    case ButtonFill::solid: return QStringLiteral("solid");
    case ButtonFill::gradient: return QStringLiteral("gradient");
    case ButtonFill::outline: return QStringLiteral("outline");
    case ButtonFill::tonal: return QStringLiteral("tonal");
    case ButtonFill::destructive: return QStringLiteral("destructive");
    }
    return {};
}

// The colour before any fading for busy or disabled: the first stop for a gradient, transparent
// for an outline.
QColor Button::fillColor() const { return buttonColors(m_style, ActiveTheme::instance().colors()).background; }

QFont Button::labelFont() const { return textFont(m_style.text, m_style.weight); }

// Rounded up so that a fraction of a pixel does not elide the label: 32 of padding, 23 for icon
// and gap and a 60.2 wide label give 116.
QSize Button::sizeHint() const {
    const double icon = m_icon.isNull() ? 0 : scaledIconSize(m_style.iconSize) + scaledSpacing(m_style.iconGap);
    const double width = 2 * scaledSpacing(m_style.sidePadding) + icon + QFontMetricsF(labelFont()).horizontalAdvance(text());
    return QSize(int(std::ceil(width)), int(std::ceil(scaledSpacing(m_style.height))));
}

// Only the side padding is held as a minimum width; below the hint the label is elided.
QSize Button::minimumSizeHint() const {
    return QSize(int(std::ceil(2 * scaledSpacing(m_style.sidePadding))), sizeHint().height());
}

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintButton(painter, QRectF(rect()), text(), m_icon, m_style, ActiveTheme::instance().colors(),
                {.enabled = isEnabled(), .down = isDown(), .busy = isBusy(), .spin = spin()}, layoutDirection());
}

Button* sheetActionButton(SheetAction action) {
    ButtonStyle style = ButtonStyle::sheetAction(action.fill);
    // Only a solid fill takes the white label that accented brings. The other fills get the accent
    // alone, so an outline or destructive label takes the colour itself.
    if (action.color && action.fill == ButtonFill::solid) style = style.accented(fixedColor(*action.color));
    else if (action.color) style.accent = fixedColor(*action.color);
    auto* button = new Button(QStringLiteral("sheet-action-button"), action.label, std::move(style), action.onPressed);
    // onPressed was copied into the button, not moved, so it can still be tested here.
    button->setEnabled(bool(action.onPressed));
    return button;
}

}  // namespace qm
