/*
 * Measures and paints a pill holding an optional mark and a text, and hosts it in a widget.
 * BadgeView does the measuring and drawing from one style, and both share markWidth(), so the
 * space reserved matches the space painted. Badge passes its setters on to the view, then asks for
 * a new layout and a repaint; while busy, an animation controller drives further repaints. The
 * style functions at the end store colours as functions of the theme, called during painting, so a
 * theme switch needs a repaint but no new style.
 */
#include "app/kit/badge.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr Millis kSpinPeriod{1200};

}  // namespace

// The gap counts only between a mark and a text, so a lone icon gets no stray space after it. A
// spinner takes the same width as the icon it replaces.
double BadgeView::markWidth() const {
    if (!hasMark()) return 0;
    return m_style.iconSize + (m_text.isEmpty() ? 0 : m_style.gap);
}

QSizeF BadgeView::size() const {
    const QFontMetricsF metrics(m_style.font);
    const QMarginsF& pad = m_style.padding;
    const double textWidth = m_text.isEmpty() ? 0 : metrics.horizontalAdvance(m_text);
    // With neither text nor mark the content is 0, which drops the vertical padding too and leaves
    // the height to the style's minimum.
    const double content = std::max(m_text.isEmpty() ? 0 : metrics.height(), hasMark() ? m_style.iconSize : 0);
    const double width = pad.left() + markWidth() + textWidth + pad.right();
    const double height = content > 0 ? pad.top() + content + pad.bottom() : 0;
    return QSizeF(std::max(width, m_style.minimum.width()), std::max(height, m_style.minimum.height()));
}

QString BadgeView::shownText(double width) const {
    // May be negative in a very narrow box; it is raised to 0 before eliding.
    const double room = width - m_style.padding.left() - m_style.padding.right() - markWidth();
    // The room is a difference of scaled lengths and comes out a hair below the text it was made
    // from; the metrics cut a width down to their 1/64 grid, and that hair would cost the last
    // letters ("OP…"). Rounded to the grid, a text exactly as wide as its room stays whole.
    const double onGrid = std::round(std::max(0.0, room) * 64) / 64;
    return QFontMetricsF(m_style.font).elidedText(m_text, Qt::ElideRight, onGrid);
}

void BadgeView::paint(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction) const {
    const AppTheme& theme = ActiveTheme::instance().theme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = m_style.radius < 0 ? box.height() / 2 : m_style.radius;
    QBrush fill = m_style.fill ? QBrush(m_style.fill(theme)) : QBrush(Qt::NoBrush);
    if (m_style.fill && m_style.fillEnd) {
        // Swapping the end points puts `fill` at the leading edge in both directions.
        const bool rtl = direction == Qt::RightToLeft;
        QLinearGradient gradient(rtl ? box.topRight() : box.topLeft(), rtl ? box.topLeft() : box.topRight());
        gradient.setColorAt(0, m_style.fill(theme));
        gradient.setColorAt(1, m_style.fillEnd(theme));
        fill = gradient;
    }
    paintBox(painter, box, radius, fill, m_style.border ? m_style.border(theme) : QColor(), m_style.borderWidth);
    const QColor ink = m_style.textColor ? m_style.textColor(theme) : theme.colors.onSurface;
    // Centred in the pill when wider than it needs, as a lone count in its disc.
    const double spare = std::max(0.0, box.width() - size().width());
    double x = box.left() + m_style.padding.left() + spare / 2;
    if (hasMark()) {
        const QRectF mark(x, box.center().y() - m_style.iconSize / 2, m_style.iconSize, m_style.iconSize);
        const QRectF placed = ui::visualRect(direction, box, mark);
        if (m_spinner >= 0) {
            const double inset = m_style.iconSize / 14;
            paintSpinner(painter, placed.adjusted(inset, inset, -inset, -inset), ink, m_style.iconSize / 7, m_spinner);
        } else {
            ui::paintIcon(painter, placed, m_icon, ink, m_style.iconSize);
        }
        x += markWidth();
    }
    if (!m_text.isEmpty()) {
        const QRectF line(x, box.top(), box.right() - m_style.padding.right() - spare / 2 - x, box.height());
        painter.setFont(m_style.font);
        painter.setPen(ink);
        // Taking `spare` off again leaves the badge's own width, so shownText() measures the same
        // room as `line` has.
        painter.drawText(ui::visualRect(direction, box, line), Qt::AlignCenter | Qt::TextSingleLine,
                         shownText(box.width() - spare));
    }
    painter.restore();
}

// The text goes straight to the view, since a widget under construction needs no changed(). The
// fixed height and preferred width let a layout squeeze the badge sideways down to
// minimumSizeHint().
Badge::Badge(BadgeStyle style, QString text, QWidget* parent)
    : QWidget(parent), m_view(std::move(style)), m_spin(new ui::AnimationController(kSpinPeriod, this)) {
    m_view.setText(std::move(text));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_view.text());
    connect(m_spin, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void Badge::setText(QString text) {
    if (text == m_view.text()) return;
    m_view.setText(std::move(text));
    setAccessibleName(m_view.text());
    changed();
}

void Badge::setIcon(ui::Icon icon) {
    m_view.setIcon(icon);
    changed();
}

void Badge::setStyle(BadgeStyle style) {
    m_view.setStyle(std::move(style));
    changed();
}

// Phase 0 makes hasMark() true, so the layout reserves the spinner's room at once; -1 hands the
// place back to the icon, if there is one. Repeated calls with the same value do nothing.
void Badge::setBusy(bool busy) {
    if (std::exchange(m_busy, busy) == busy) return;
    m_view.setSpinner(busy ? 0 : -1);
    updateSpin();
    changed();
}

void Badge::changed() {
    updateGeometry();
    update();
}

// Runs on every change of busy or visibility, so a badge made busy while hidden starts to turn
// when it is shown. The isAnimating() check leaves a running turn undisturbed.
void Badge::updateSpin() {
    if (m_busy && isVisible()) {
        if (!m_spin->isAnimating()) m_spin->repeat(false);
    } else {
        m_spin->stop();
    }
}

void Badge::showEvent(QShowEvent*) { updateSpin(); }
void Badge::hideEvent(QHideEvent*) { updateSpin(); }

QSize Badge::sizeHint() const {
    const QSizeF size = m_view.size();
    // Rounded up, as a width of 41.2 cut to 41 would elide a text that should fit.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QSize Badge::minimumSizeHint() const {
    // Room for the padding, the icon and an ellipsis: a long text shrinks rather than pushes.
    const BadgeStyle& s = m_view.style();
    const double ellipsis = m_view.text().isEmpty() ? 0 : QFontMetricsF(s.font).horizontalAdvance(QChar(0x2026));
    // The full width caps the result: a digit 6 wide must not ask for the 10 of an ellipsis it
    // will never need.
    const double width = std::min(m_view.size().width(), s.padding.left() + m_view.markWidth() + ellipsis + s.padding.right());
    return QSize(int(std::ceil(std::max(width, s.minimum.width()))), sizeHint().height());
}

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The phase goes into a copy, so m_view only records that there is a spinner and painting
    // leaves the badge's state alone.
    BadgeView view = m_view;
    if (m_busy) view.setSpinner(m_spin->value());
    view.paint(painter, QRectF(rect()), layoutDirection());
}

BadgeStyle tintedBadgeStyle(Text::ColorOf tone, QFont font, double radius, double tint) {
    BadgeStyle style;
    style.font = std::move(font);
    // The capture copies `tone`, so this must come before the move below, which may leave it
    // empty.
    style.fill = [tone, tint](const AppTheme& theme) { return ui::withOpacity(tone(theme), tint); };
    style.textColor = std::move(tone);
    style.padding = scaledSymmetricPadding(8, 2);
    style.radius = radius;
    style.iconSize = scaledIconSize(14);
    style.gap = scaledSpacing(4);
    return style;
}

BadgeStyle solidBadgeStyle(Text::ColorOf fill, Text::ColorOf ink, QFont font) {
    BadgeStyle style;
    style.font = std::move(font);
    style.fill = std::move(fill);
    style.textColor = std::move(ink);
    // A look for text alone: iconSize and gap stay 0, so a mark would get no room, and the default
    // radius gives round ends.
    style.padding = scaledSymmetricPadding(8, 2);
    return style;
}

BadgeStyle gradientBadgeStyle(Text::ColorOf from, Text::ColorOf to) {
    // Fixed on purpose, as the card's other small print.
    BadgeStyle style;
    style.font = fixedTextFont(TextRole::badge);
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    style.fill = std::move(from);
    style.fillEnd = std::move(to);
    style.textColor = Text::fixed(Qt::white);
    style.padding = QMarginsF(10, 4, 10, 4);
    return style;
}

BadgeStyle countBadgeStyle() {
    // Fixed on purpose: it sits on the bell's fixed corner.
    BadgeStyle style;
    style.font = fixedTextFont(TextRole::badge, QFont::ExtraBold);
    style.fill = Text::error();
    style.textColor = [](const AppTheme& theme) { return theme.colors.onError; };
    style.border = [](const AppTheme& theme) { return theme.colors.surface; };
    style.borderWidth = 1.5;
    style.padding = QMarginsF(5, 0, 5, 0);
    // A digit 6 wide plus 10 of padding makes 16, raised to 18 and so a disc if the font is no
    // taller than that; a text 14 wide makes a pill of 24.
    style.minimum = QSizeF(18, 18);
    return style;
}

BadgeStyle dotBadgeStyle(Text::ColorOf tone) {
    BadgeStyle style;
    style.fill = std::move(tone);
    const double side = scaledSpacing(8);
    // Without text, mark or padding, size() is just this minimum, and the default radius of half
    // the height turns the square into a circle.
    style.minimum = QSizeF(side, side);
    return style;
}

}  // namespace qm
