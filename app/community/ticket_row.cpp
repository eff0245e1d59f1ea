/*
 * Measures and paints the rows of the ticket list directly on a painter, without a widget for each
 * row. ticketRowData reduces a record to ready texts, ticketRowStyle turns a theme into fonts,
 * colours and scaled sizes, and TicketRow combines the two. Its height and its painting both go
 * through layOut, so they work from the same measurements. TicketRowPainter fetches the data for
 * an index and shares one cached style among the rows.
 */
#include "app/community/ticket_row.h"

#include "app/community/ticket_conversation.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/card_styles.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text_block.h"
#include "app/kit/type_scale.h"
#include "app/l10n/app_localizations.h"
#include "app/service/model_json.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm {
namespace {

const ui::Icon kClock = ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 61463);

// Used for measuring and for painting alike, so the space reserved for the chip matches what is
// drawn.
BadgeView chipOf(const TicketRowData& data, const TicketRowStyle& style) {
    BadgeStyle chip = tintedBadgeStyle(Text::fixed(data.status.color), style.chipFont, style.chipRadius, 0.1);
    chip.padding = style.chipPadding;
    chip.iconSize = style.chipIconSize;
    chip.gap = style.chipGap;
    // The style is moved into the view here, so its padding, icon size and gap have to be set
    // before.
    BadgeView view(std::move(chip));
    view.setText(data.status.label);
    view.setIcon(data.status.icon);
    return view;
}

// The laid-out parts of a row at a width.
struct Layout {
    TextBlock subject;
    TextBlock number;
    TextBlock content;
    TextBlock time;
    QSizeF chip;
    double head = 0;
    double foot = 0;
};

// `width` is that of the whole row, padding included. The lower bound of 1 keeps the text widths
// positive when a row is narrower than its fixed parts.
Layout layOut(const TicketRowData& data, const TicketRowStyle& style, const BadgeView& chip, double width) {
    Layout layout;
    const double inner = width - style.padding.left() - style.padding.right();
    // Whole pixels: a pill exactly as wide as its words would cut them short by a rounding.
    const QSizeF chipSize = chip.size();
    layout.chip = QSizeF(std::ceil(chipSize.width()), std::ceil(chipSize.height()));
    const double dot = data.unread ? style.dotSize + style.gap : 0;
    // The dot with its gap and the chip with its gap come off the titles' width. At a width of 360
    // with padding 16, an unread row with an 80 wide chip leaves 328 - 16 - 80 - 8 = 224.
    const double titles = std::max(1.0, inner - dot - layout.chip.width() - style.gap);
    layout.subject = layoutText(data.subject, data.unread ? style.unreadSubjectFont : style.subjectFont, titles, 1, TextOrigin::outside);
    layout.number = layoutText(QStringLiteral("#") + data.id, style.smallFont, titles, 1);
    // The chip stands beside the two title lines, so the taller side decides: lines of 22 and 16
    // with a gap of 2 make 40, which exceeds a chip of 24.
    layout.head = std::max(layout.subject.height() + style.lineGap + layout.number.height(), layout.chip.height());
    // The content lies below the chip and so gets the full inner width.
    layout.content = layoutText(data.content, style.contentFont, std::max(1.0, inner), style.contentLines, TextOrigin::outside);
    layout.time = layoutText(data.timeText, style.smallFont, std::max(1.0, inner - style.clockSize - style.clockGap), 1);
    layout.foot = std::max(layout.time.height(), style.clockSize);
    return layout;
}

}  // namespace

// The time is turned into words here, so an age such as "5 minutes ago" stands still until the
// data is made again with a later `nowUtcMs`.
TicketRowData ticketRowData(const Json& ticket, const TicketLastSeen& lastSeen, std::int64_t nowUtcMs, const AppLocalizations& texts) {
    return {.id = ticketIdText(ticket),
            .subject = model::anyText(ticket, "subject"),
            .status = ticketStatusLook(model::anyText(ticket, "status", QStringLiteral("unknown")), texts),
            .content = stripDeviceFooter(model::anyText(ticket, "content")),
            .timeText = ticketListTimeText(model::anyText(ticket, "created_at"), nowUtcMs, texts),
            .unread = isTicketUnread(ticket, lastSeen)};
}

QString ticketRowText(const TicketRowData& row, const AppLocalizations& texts) {
    QStringList lines;
    if (row.unread) lines << texts.unread();
    // An empty part still adds its line, so the order of the parts holds.
    lines << row.subject << QStringLiteral("#") + row.id << row.status.label << row.content << row.timeText;
    return lines.join(QLatin1Char('\n'));
}

// The sizes hold the scale in force at the moment of the call, so a stored style is out of date
// once that scale changes. The two corner radii are passed as plain numbers.
TicketRowStyle ticketRowStyle(const AppTheme& theme) {
    const ColorScheme& colors = theme.colors;
    TicketRowStyle style;
    style.card = cardStyle({.radius = 12}, theme);
    style.padding = scaledPaddingAll(16);
    style.gap = scaledSpacing(8);
    style.lineGap = scaledSpacing(2);
    style.spacing = scaledSpacing(12);
    style.dotSize = scaledSpacing(8);
    style.dotColor = colors.error;
    style.subjectFont = kitFont(scaledFontSize(16), QFont::DemiBold);
    style.unreadSubjectFont = kitFont(scaledFontSize(16), QFont::Bold);
    style.subjectColor = colors.onSurface;
    style.smallFont = textFont(TextRole::small);
    style.mutedColor = colors.onSurfaceVariant;
    style.contentFont = textFont(TextRole::body);
    style.contentColor = colors.onSurface;
    style.contentLines = 2;
    style.clockSize = scaledIconSize(14);
    style.clockGap = scaledSpacing(6);
    style.chipFont = textFont(TextRole::small, QFont::DemiBold);
    style.chipPadding = scaledSymmetricPadding(8, 4);
    style.chipRadius = 8;
    style.chipIconSize = scaledIconSize(14);
    style.chipGap = scaledSpacing(4);
    style.pressedOverlay = ui::withOpacity(colors.onSurface, 0.06);
    return style;
}

int TicketRow::heightForWidth(int width) const {
    const Layout layout = layOut(m_data, m_style, chipOf(m_data, m_style), width);
    // The gap counts twice, above and below the content. Padding 16, head 40, gap 8, content 40
    // and foot 16 give a card of 144, and a spacing of 12 makes the row 156. Rounding up keeps a
    // fraction of a pixel from being cut off.
    const double card = m_style.padding.top() + layout.head + m_style.gap + layout.content.height() + m_style.gap + layout.foot +
                        m_style.padding.bottom();
    return int(std::ceil(card + m_style.spacing));
}

void TicketRow::paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, bool pressed) const {
    const QRectF outer(rect);
    // The row's rectangle includes the space to the next row, which heightForWidth added, so it is
    // taken off again before the card is drawn.
    const QRectF card = outer.adjusted(0, 0, 0, -m_style.spacing);
    // Positions are worked out from left to right and mirrored within the whole row for
    // right-to-left text: in a row 360 wide, a box at 16 with width 8 moves to 336.
    const auto place = [&](const QRectF& logical) { return ui::visualRect(direction, outer, logical); };
    ui::paintCard(painter, card, m_style.card);
    // Painted over the card but before the contents, so the texts keep their full colour while the
    // row is pressed.
    if (pressed) paintBox(painter, card, m_style.card.radius, m_style.pressedOverlay);

    const BadgeView chip = chipOf(m_data, m_style);
    // Takes the full row width, as heightForWidth does, so the lines break where they did when the
    // height was measured.
    const Layout layout = layOut(m_data, m_style, chip, outer.width());
    const QRectF inner = card.marginsRemoved(m_style.padding);
    double left = inner.left();
    if (m_data.unread) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.dotColor);
        // The dot is centred on the subject line, not on the whole head.
        const double centre = inner.top() + layout.subject.height() / 2;
        painter.drawEllipse(place(QRectF(left, centre - m_style.dotSize / 2, m_style.dotSize, m_style.dotSize)));
        left += m_style.dotSize + m_style.gap;
    }
    const QRectF chipBox(inner.right() - layout.chip.width(), inner.top(), layout.chip.width(), layout.chip.height());
    chip.paint(painter, place(chipBox), direction);
    // Comes to the same width as `titles` in layOut, since `left` has already moved past the dot.
    const double titles = std::max(1.0, chipBox.left() - m_style.gap - left);
    double top = inner.top();
    layout.subject.paint(painter, place(QRectF(left, top, titles, layout.subject.height())), m_style.subjectColor, direction);
    top += layout.subject.height() + m_style.lineGap;
    layout.number.paint(painter, place(QRectF(left, top, titles, layout.number.height())), m_style.mutedColor, direction);

    // Starts again from the head's height rather than from the number's lower edge, because the
    // chip may reach further down.
    top = inner.top() + layout.head + m_style.gap;
    layout.content.paint(painter, place(QRectF(inner.left(), top, inner.width(), layout.content.height())), m_style.contentColor,
                         direction);
    top += layout.content.height() + m_style.gap;
    // The clock and the time share this middle line, so they stay aligned whichever of them is
    // taller.
    const double middle = top + layout.foot / 2;
    ui::paintIcon(painter, place(QRectF(inner.left(), middle - m_style.clockSize / 2, m_style.clockSize, m_style.clockSize)), kClock,
                  m_style.mutedColor, m_style.clockSize);
    const double timeLeft = inner.left() + m_style.clockSize + m_style.clockGap;
    layout.time.paint(painter, place(QRectF(timeLeft, middle - layout.time.height() / 2, inner.right() - timeLeft, layout.time.height())),
                      m_style.mutedColor, direction);
}

// Made again after a theme or language switch (the language decides the font families), and
// when the window's size changes the metrics' scale.
const TicketRowStyle& TicketRowPainter::style() const {
    // Comparing the doubles exactly is enough, as unchanged factors give the same product.
    // themeChanged only drops the style, and the next measuring or painting makes it again here.
    const double scale = ResponsiveMetrics::scale() * ResponsiveMetrics::textFactor();
    if (!m_style || m_styleScale != scale) {
        m_style = ticketRowStyle(ActiveTheme::instance().theme());
        m_styleScale = scale;
    }
    return *m_style;
}

int TicketRowPainter::heightForWidth(const QModelIndex& index, int width) const {
    // TicketRow keeps references to the data and the style, so it is used as a temporary that ends
    // with this statement.
    return TicketRow(m_dataOf(index), style()).heightForWidth(width);
}

void TicketRowPainter::paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const {
    TicketRow(m_dataOf(index), style()).paint(painter, rect, state.direction, state.pressed);
}

}  // namespace qm
