/*
 * Measures and paints one row or entry tile, and hosts it in a tappable widget. Style functions
 * turn the theme into numbers, fonts and colours; ListTileView combines them with the data, and
 * both its height and its drawing lay the words out through wordsOf(). ListTile keeps only the
 * data and a style function and builds a new view for each measurement and each paint. A part
 * added to paint() therefore also needs its share in trailingWidth() or heightForWidth().
 */
#include "app/kit/list_tile.h"

#include "app/kit/active_theme.h"
#include "app/kit/card_styles.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text.h"
#include "app/kit/text_block.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm {

using ui::withOpacity;

// The other two presets start from this one and override parts of it, so a change to markColor or
// trailingFont here reaches them too.
ListTileStyle listTileStyle(const AppTheme& theme) {
    const ColorScheme& s = theme.colors;
    ListTileStyle style;
    style.surface = cardStyle({.kind = CardKind::elevated}, theme);
    style.padding = scaledSymmetricPadding(14, 12);
    style.gap = scaledSpacing(12);
    style.lineGap = scaledSpacing(2);
    style.leadingBox = scaledSpacing(34);
    style.leadingRadius = scaledSpacing(10);
    style.leadingIconSize = scaledIconSize(16);
    style.leadingColor = s.primary;
    style.leadingFill = withOpacity(s.primary, 0.1);
    style.titleFont = textFont(TextRole::emphasis);
    style.subtitleFont = textFont(TextRole::small);
    style.trailingFont = textFont(TextRole::label);
    style.titleColor = s.onSurface;
    style.subtitleColor = s.onSurfaceVariant;
    style.trailingColor = s.onSurfaceVariant;
    style.trailingIconColor = s.primary;
    style.titleLines = 1;
    style.subtitleLines = 2;
    style.chevronSize = scaledIconSize(16);
    style.chevronColor = withOpacity(s.onSurface, 0.3);
    style.markSize = scaledSpacing(8);
    style.markColor = s.error;
    style.pressedOverlay = withOpacity(s.onSurface, 0.06);
    return style;
}

ListTileStyle plainListTileStyle(const AppTheme& theme) {
    ListTileStyle style = listTileStyle(theme);
    style.surface = ui::CardStyle{};
    style.surface.color = Qt::transparent;
    style.padding = scaledSymmetricPadding(16, 12);
    return style;
}

ListTileStyle entryTileStyle(const AppTheme& theme, const QColor& accent) {
    ListTileStyle style = listTileStyle(theme);
    style.layout = ListTileLayout::stacked;
    style.surface = cardStyle({.kind = CardKind::outlined, .radius = 14}, theme);
    style.surface.borderColor = withOpacity(accent, 0.18);
    style.padding = scaledPaddingAll(12);
    style.gap = scaledSpacing(6);
    // Covers the whole tile, padding and card margins included, because outerHeight() applies it
    // last.
    style.minHeight = scaledSpacing(74);
    style.leadingBox = scaledSpacing(26);
    style.leadingRadius = scaledSpacing(8);
    style.leadingIconSize = scaledIconSize(17);
    style.leadingColor = accent;
    style.leadingFill = withOpacity(accent, 0.1);
    style.titleFont = textFont(TextRole::body, QFont::Bold);
    style.subtitleFont = textFont(TextRole::small, QFont::DemiBold);
    style.subtitleColor = accent;
    style.titleLines = 0;
    style.subtitleLines = 0;
    style.chevronSize = scaledIconSize(14);
    style.chevronColor = withOpacity(theme.colors.onSurface, 0.4);
    return style;
}

namespace {

// The two laid-out texts as one block. The line gap counts only with a subtitle: a title of 20, a
// gap of 2 and a subtitle of 16 make 38, the title alone 20.
struct Words {
    TextBlock title;
    TextBlock subtitle;
    double height(double lineGap) const {
        return title.height() + (subtitle.isEmpty() ? 0 : lineGap + subtitle.height());
    }
};

Words wordsOf(const ListTileData& data, const ListTileStyle& style, double width) {
    return {layoutText(data.title, style.titleFont, width, style.titleLines),
            layoutText(data.subtitle, style.subtitleFont, width, style.subtitleLines)};
}

double outerHeight(const ListTileStyle& style, double content) {
    const double height = content + style.padding.top() + style.padding.bottom() + style.surface.margin.top() +
                          style.surface.margin.bottom();
    return std::max(height, style.minHeight);
}

}  // namespace

// Sums what paint() takes off the right edge. A mark costs its size and half a gap, because the
// dot sits closer to the chevron: with gap 12, chevron 16 and mark 8 that is 28 + 14 = 42.
double ListTileView::trailingWidth() const {
    double width = 0;
    if (m_data.chevron || m_data.trailingIcon) width += m_style.chevronSize + m_style.gap;
    if (m_data.marked) width += m_style.markSize + m_style.gap / 2;
    if (!m_data.trailing.isEmpty()) width += QFontMetricsF(m_style.trailingFont).horizontalAdvance(m_data.trailing) + m_style.gap;
    return width;
}

// Stacked words sit below the icon and get the full inner width; in a row they get what the
// leading box and the trailing parts leave. The floor of 1 keeps the layout width positive in a
// very narrow row.
double ListTileView::wordsWidth(double innerWidth) const {
    if (m_style.layout == ListTileLayout::stacked) return innerWidth;
    const double leading = m_data.leading ? m_style.leadingBox + m_style.gap : 0;
    return std::max(1.0, innerWidth - leading - trailingWidth());
}

// Takes the horizontal margins and padding off, lays the words out in what remains, then adds the
// vertical ones back. For a stacked tile with a box of 26, a gap of 6 and words of 40 the content
// is 72; padding of 12 above and below, without margins, makes it 96.
int ListTileView::heightForWidth(int width) const {
    const double inner = width - m_style.surface.margin.left() - m_style.surface.margin.right() - m_style.padding.left() -
                         m_style.padding.right();
    const double words = wordsOf(m_data, m_style, wordsWidth(inner)).height(m_style.lineGap);
    const double leading = m_data.leading ? m_style.leadingBox : 0;
    // The chevron's size counts in a stacked tile even when no chevron is shown, as it does for
    // headHeight in paint().
    const double content = m_style.layout == ListTileLayout::stacked
                               ? std::max(leading, m_style.chevronSize) + m_style.gap + words
                               : std::max({leading, words, m_data.chevron || m_data.trailingIcon ? m_style.chevronSize : 0.0});
    return int(std::ceil(outerHeight(m_style, content)));
}

// Coordinates are worked out left to right; place() turns each box into its visual position just
// before it is drawn. `left` and `right` close in on the words as parts are placed, so the order
// of the trailing blocks is their order on screen, from the outer edge inwards.
void ListTileView::paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, bool pressed) const {
    const QRectF outer(rect);
    const auto place = [&](const QRectF& logical) { return ui::visualRect(direction, outer, logical); };
    const QRectF card = outer.marginsRemoved(m_style.surface.margin);
    ui::paintCard(painter, card, m_style.surface);
    if (pressed) paintBox(painter, card, m_style.surface.radius, m_style.pressedOverlay);

    const QRectF inner = card.marginsRemoved(m_style.padding);
    const bool stacked = m_style.layout == ListTileLayout::stacked;
    // The line the icon, the chevron and the trailing text sit on: the row's middle, or the head of a stacked tile.
    const double headHeight = std::max(m_data.leading ? m_style.leadingBox : 0.0, m_style.chevronSize);
    const double middle = stacked ? inner.top() + headHeight / 2 : inner.center().y();

    double left = inner.left();
    if (m_data.leading) {
        const QRectF box(left, middle - m_style.leadingBox / 2, m_style.leadingBox, m_style.leadingBox);
        IconDiscView({.side = m_style.leadingBox,
                      .radius = m_style.leadingRadius,
                      .iconSize = m_style.leadingIconSize,
                      .tone = Text::fixed(m_style.leadingColor),
                      .fill = Text::fixed(m_style.leadingFill)},
                     *m_data.leading)
            .paint(painter, place(box));
        if (!stacked) left = box.right() + m_style.gap;
    }
    double right = inner.right();
    // A trailing icon wins over the chevron; both use the same slot, which is why trailingWidth()
    // counts it once.
    if (m_data.trailingIcon) {
        const QRectF box(right - m_style.chevronSize, middle - m_style.chevronSize / 2, m_style.chevronSize, m_style.chevronSize);
        ui::paintIcon(painter, place(box), *m_data.trailingIcon, m_style.trailingIconColor, m_style.chevronSize);
        right = box.left() - m_style.gap;
    } else if (m_data.chevron) {
        const QRectF chevron(right - m_style.chevronSize, middle - m_style.chevronSize / 2, m_style.chevronSize, m_style.chevronSize);
        // place() settles only where the box goes, so the forward glyph is picked by direction
        // here; the downward one is the same both ways.
        const auto icon = m_style.disclosure == Disclosure::down ? ui::Icon::material(u"expand_more")
                          : direction == Qt::RightToLeft         ? ui::Icon::material(u"chevron_left")
                                                                 : ui::Icon::material(u"chevron_right");
        ui::paintIcon(painter, place(chevron), icon, m_style.chevronColor, m_style.chevronSize);
        right = chevron.left() - m_style.gap;
    }
    if (m_data.marked) {
        // The dot reaches half a gap back towards the chevron: with gap 12, size 8 and `right` at
        // 272 it spans 270 to 278, and the chevron starts at 284.
        const QRectF dot(right - m_style.markSize + m_style.gap / 2, middle - m_style.markSize / 2, m_style.markSize, m_style.markSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.markColor);
        painter.drawEllipse(place(dot));
        right = dot.left() - m_style.gap;
    }
    if (!m_data.trailing.isEmpty()) {
        const double width = QFontMetricsF(m_style.trailingFont).horizontalAdvance(m_data.trailing) + 1;
        const TextBlock trailing = layoutText(m_data.trailing, m_style.trailingFont, width, 1);
        trailing.paint(painter, place(QRectF(right - width, middle - trailing.height() / 2, width, trailing.height())),
                       m_style.trailingColor, direction);
        right -= width + m_style.gap;
    }

    const double width = stacked ? inner.width() : std::max(1.0, right - left);
    const Words words = wordsOf(m_data, m_style, width);
    // In a row the word block is centred on the shared middle; in a stacked tile it starts one gap
    // under the head line.
    double top = stacked ? inner.top() + headHeight + m_style.gap : middle - words.height(m_style.lineGap) / 2;
    words.title.paint(painter, place(QRectF(left, top, width, words.title.height())), m_style.titleColor, direction);
    top += words.title.height() + m_style.lineGap;
    words.subtitle.paint(painter, place(QRectF(left, top, width, words.subtitle.height())), m_style.subtitleColor, direction);
}

// An empty style function falls back to listTileStyle, so view() has something to call from the
// start.
ListTile::ListTile(ListTileData data, StyleOf style, QWidget* parent)
    : Tappable(parent), m_data(std::move(data)), m_style(style ? std::move(style) : StyleOf(&listTileStyle)) {
    setUpPaintedHost(this);
}

// New text can change the height, so the layout has to measure again besides the repaint.
void ListTile::setData(ListTileData data) {
    m_data = std::move(data);
    updateGeometry();
    update();
}

// Needs a callable function: the fallback to listTileStyle is applied only in the constructor, and
// view() calls m_style without checking it.
void ListTile::setStyleOf(StyleOf style) {
    m_style = std::move(style);
    updateGeometry();
    update();
}

// Empty parts are left out, so positions are not fixed: without a subtitle, the trailing text
// comes second.
QStringList ListTile::lines() const {
    QStringList said;
    for (const QString& line : {m_data.title, m_data.subtitle, m_data.trailing}) {
        if (!line.isEmpty()) said << line;
    }
    return said;
}

// Resolves the style against the current theme on each call, so there is no stored style to
// refresh when the theme changes.
ListTileView ListTile::view() const { return ListTileView(m_data, m_style(ActiveTheme::instance().theme())); }

int ListTile::heightForWidth(int width) const { return view().heightForWidth(width); }

QSize ListTile::sizeHint() const { return paintedSizeHint(*this); }

QSize ListTile::minimumSizeHint() const { return paintedMinimumSizeHint(*this); }

void ListTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    view().paint(painter, rect(), layoutDirection(), isPressed());
}

}  // namespace qm
