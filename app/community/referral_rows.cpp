/*
 * Turns team members and commission records into ready strings and colours, and paints each as one
 * list row. The painters fetch row data by model index through the function given to them, and
 * rebuild the style from the active theme on each measurement and paint, so they hold nothing to
 * refresh after a theme switch. Measuring and painting must agree on padding, fonts and spacing.
 * Positions are worked out from left to right, then mirrored by `place` for right-to-left rows.
 */
#include "app/community/referral_rows.h"

#include "app/community/referral_team.h"
#include "app/community/referral_team_texts.h"
#include "app/community/referral_tiers.h"
#include "app/kit/active_theme.h"
#include "app/kit/currency_display.h"
#include "app/kit/kit_painting.h"
#include "app/kit/palettes.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text_block.h"
#include "app/l10n/app_localizations.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm {
namespace {

using ui::withOpacity;

const ui::Icon kUser = ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 0xF007);

// Holds what both row kinds share. Each style function adds its own part, and fields it does not
// set keep their defaults, so a team row has no box radius or title font.
ReferralRowStyle baseStyle(const AppTheme& theme) {
    ReferralRowStyle style;
    style.tint = 0.1;
    style.textColor = theme.colors.onSurface;
    style.amountColor = palette::color(palette::accent::green);
    style.badgeFont = kitFont(scaledFontSize(12), QFont::Bold);
    return style;
}

// Leaves the painter's pen, brush and font changed; the row painters set pen and font again before
// their own `drawText`.
void paintBadge(QPainter& painter, const QRectF& box, const QString& text, const QColor& tone, const ReferralRowStyle& style) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(tone, style.tint));
    painter.drawEllipse(box);
    painter.setFont(style.badgeFont);
    painter.setPen(tone);
    painter.drawText(box, Qt::AlignCenter, text);
}

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

}  // namespace

// The rank comes from the caller, as the member's place in the list is not known here.
TeamRowData teamRowData(const TeamMember& member, int rank) {
    return {.rank = QString::number(rank),
            .tone = distanceColor(member.distance),
            .count = QString::number(member.count),
            .commission = formatPriceAud(double(member.commissionCents))};
}

CommissionRowData commissionRowData(const AppLocalizations& texts, const CommissionRecord& record) {
    return {.badge = distanceLabel(texts, record.distance),
            .tone = distanceColor(record.distance),
            .title = texts.commissionEarned(),
            .date = recordDateText(texts, record.createdAt),
            .amount = QStringLiteral("+") + formatPriceAud(double(record.amountCents))};
}

// An empty field still takes up its line, so the fields keep their order and position.
QString teamRowText(const TeamRowData& row) { return QStringList{row.rank, row.count, row.commission}.join(QLatin1Char('\n')); }

QString commissionRowText(const CommissionRowData& row) {
    return QStringList{row.badge, row.title, row.date, row.amount}.join(QLatin1Char('\n'));
}

ReferralRowStyle teamRowStyle(const AppTheme& theme) {
    ReferralRowStyle style = baseStyle(theme);
    style.padding = scaledPaddingAll(12);
    style.gap = scaledSpacing(8);
    style.badgeSize = scaledSpacing(24);
    style.rankColumn = scaledSpacing(32);
    style.countFont = kitFont(scaledFontSize(13), QFont::DemiBold);
    style.amountFont = kitFont(scaledFontSize(13), QFont::Bold);
    style.iconColor = withOpacity(theme.colors.onSurface, 0.6);
    style.iconSize = scaledIconSize(16);
    style.iconGap = scaledSpacing(4);
    style.divider = withOpacity(theme.colors.outline, 0.05);
    return style;
}

ReferralRowStyle commissionRowStyle(const AppTheme& theme) {
    ReferralRowStyle style = baseStyle(theme);
    style.padding = scaledPaddingAll(10);
    style.gap = scaledSpacing(12);
    style.badgeSize = scaledSpacing(40);
    style.boxRadius = 12;
    style.boxBorder = withOpacity(theme.colors.outline, 0.1);
    style.boxSpacing = scaledSpacing(12);
    style.titleFont = kitFont(scaledFontSize(13), QFont::DemiBold);
    style.dateFont = kitFont(scaledFontSize(12), QFont::Normal);
    style.dateColor = withOpacity(theme.colors.onSurface, 0.5);
    style.recordAmountFont = kitFont(scaledFontSize(14), QFont::Bold);
    return style;
}

// The width is ignored because the row's texts take one line each. At a scale of 1 the height is
// 12 + 24 + 12 = 48, unless a font is taller than the disc.
int TeamRowPainter::heightForWidth(const QModelIndex&, int) const {
    const ReferralRowStyle style = teamRowStyle(ActiveTheme::instance().theme());
    const double line = std::max({style.badgeSize, style.iconSize, lineHeight(style.countFont), lineHeight(style.amountFont)});
    return int(std::ceil(style.padding.top() + line + style.padding.bottom()));
}

void TeamRowPainter::paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const {
    const ReferralRowStyle style = teamRowStyle(ActiveTheme::instance().theme());
    // Held by reference for the whole paint, so the function must return data that outlives the
    // call, not a temporary.
    const TeamRowData& row = m_dataOf(index);
    const QRectF outer(rect);
    const auto place = [&](const QRectF& logical) { return ui::visualRect(state.direction, outer, logical); };
    const QRectF inner = outer.marginsRemoved(style.padding);
    const double middle = inner.center().y();

    paintBadge(painter, place(QRectF(inner.left(), middle - style.badgeSize / 2, style.badgeSize, style.badgeSize)), row.rank, row.tone,
               style);
    // Two equal shares of what the rank's column leaves: the referrals centred, the commission at the end.
    const double left = inner.left() + style.rankColumn + style.gap;
    // At a scale of 1, a row 360 wide has its inner area from 12 to 348 and `left` at 52, so each
    // share is (348 - 52 - 8) / 2 = 144. The lower bound keeps a very narrow row from getting a
    // negative width.
    const double share = std::max(0.0, (inner.right() - left - style.gap) / 2);
    const double countWidth = QFontMetricsF(style.countFont).horizontalAdvance(row.count);
    const double group = style.iconSize + style.iconGap + countWidth;
    // Icon, gap and number are centred as one group. With a number 16 wide the group is 36, so in
    // that row the icon starts at 52 + (144 - 36) / 2 = 106 and the number at 126. A group wider
    // than its share spills out equally on both sides.
    double x = left + (share - group) / 2;
    ui::paintIcon(painter, place(QRectF(x, middle - style.iconSize / 2, style.iconSize, style.iconSize)), kUser, style.iconColor,
                  style.iconSize);
    x += style.iconSize + style.iconGap;
    // The spare unit of width keeps rounding from making the number too wide for its own measured
    // space.
    const TextBlock count = layoutText(row.count, style.countFont, countWidth + 1, 1);
    count.paint(painter, place(QRectF(x, middle - count.height() / 2, countWidth + 1, count.height())), style.textColor, state.direction);

    const QRectF end = place(QRectF(left + share + style.gap, inner.top(), share, inner.height()));
    painter.setFont(style.amountFont);
    painter.setPen(style.amountColor);
    // `place` moves the rectangle but not the alignment inside it, so the side is chosen from the
    // row's direction to keep the commission at the outer edge.
    painter.drawText(end, Qt::AlignVCenter | (state.direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight),
                     QFontMetricsF(style.amountFont).elidedText(row.commission, Qt::ElideRight, end.width()));

    // The line ignores the padding and lies within the row's last unit of height, so the measured
    // height needs no extra for it. In a list of three, rows 0 and 1 get one.
    if (index.row() + 1 < index.model()->rowCount()) {
        painter.fillRect(QRectF(outer.left(), outer.bottom() - 1, outer.width(), 1), style.divider);
    }
}

namespace {

// The gap below a record's box: none below the last, which ends the card.
double spacingBelow(const QModelIndex& index, const ReferralRowStyle& style) {
    // The result depends on the row count: appending a record makes the former last row taller by
    // this spacing, so that row has to be measured again.
    return index.row() + 1 < index.model()->rowCount() ? style.boxSpacing : 0;
}

}  // namespace

// As each text is laid out on one line, the width plays no part. At a scale of 1 a row is 10 + 40
// + 10 + 12 = 72 high and the last one 60, provided the words are no taller than the disc.
int CommissionRowPainter::heightForWidth(const QModelIndex& index, int) const {
    const ReferralRowStyle style = commissionRowStyle(ActiveTheme::instance().theme());
    const double words = lineHeight(style.titleFont) + lineHeight(style.dateFont);
    const double line = std::max({style.badgeSize, words, lineHeight(style.recordAmountFont)});
    return int(std::ceil(style.padding.top() + line + style.padding.bottom() + spacingBelow(index, style)));
}

void CommissionRowPainter::paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const {
    const ReferralRowStyle style = commissionRowStyle(ActiveTheme::instance().theme());
    const CommissionRowData& row = m_dataOf(index);
    const QRectF outer(rect);
    const auto place = [&](const QRectF& logical) { return ui::visualRect(state.direction, outer, logical); };
    // Takes off the same spacing that the height added, leaving the gap outside the border and the
    // content centred in the box.
    const QRectF box = outer.adjusted(0, 0, 0, -spacingBelow(index, style));
    // Half a unit inwards puts the middle of the 1-wide stroke on pixel centres at whole
    // coordinates and keeps it inside the box.
    paintBox(painter, box.adjusted(0.5, 0.5, -0.5, -0.5), style.boxRadius, Qt::NoBrush, style.boxBorder, 1);
    const QRectF inner = box.marginsRemoved(style.padding);
    const double middle = inner.center().y();
    paintBadge(painter, place(QRectF(inner.left(), middle - style.badgeSize / 2, style.badgeSize, style.badgeSize)), row.badge, row.tone,
               style);

    const QFontMetricsF amountMetrics(style.recordAmountFont);
    // The amount is measured first and may take at most half the inner width, so a long price is
    // elided instead of pushing out the title. With 340 available it gets no more than 170.
    const double amountWidth = std::min(amountMetrics.horizontalAdvance(row.amount) + 1, inner.width() / 2);
    const QRectF amount = place(QRectF(inner.right() - amountWidth, inner.top(), amountWidth, inner.height()));
    painter.setFont(style.recordAmountFont);
    painter.setPen(style.amountColor);
    // The rectangle is as wide as the text, so centring works in both directions without swapping
    // sides.
    painter.drawText(amount, Qt::AlignVCenter | Qt::AlignHCenter, amountMetrics.elidedText(row.amount, Qt::ElideRight, amountWidth));

    const double left = inner.left() + style.badgeSize + style.gap;
    // At a scale of 1, a row 360 wide with an amount of 70 leaves 350 - 70 - 12 - 62 = 206 for the
    // words. The lower bound keeps the layout width positive when nothing is left.
    const double width = std::max(1.0, inner.right() - amountWidth - style.gap - left);
    const TextBlock title = layoutText(row.title, style.titleFont, width, 1);
    const TextBlock date = layoutText(row.date, style.dateFont, width, 1);
    // Title and date are centred as one stack: heights of 18 and 16 put the title 17 above the
    // middle and the date 1 below it.
    double top = middle - (title.height() + date.height()) / 2;
    title.paint(painter, place(QRectF(left, top, width, title.height())), style.textColor, state.direction);
    top += title.height();
    date.paint(painter, place(QRectF(left, top, width, date.height())), style.dateColor, state.direction);
}

}  // namespace qm
