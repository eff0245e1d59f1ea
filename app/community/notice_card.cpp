#include "app/community/notice_card.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text_block.h"
#include "app/kit/type_scale.h"
#include "app/l10n/app_localizations.h"
#include "app/service/ticket_models.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm {
namespace {

using ui::withOpacity;

// The laid-out parts of a card at a width.
struct Layout {
    QSizeF bell;
    QSizeF chip;
    TextBlock title;
    TextBlock content;
    TextBlock time;
    double wordsHeight = 0;
};

Layout layOut(const NoticeCardData& data, const NoticeCardStyle& style, const BadgeView& chip, double width) {
    Layout layout;
    const IconDiscStyle& bell = data.read ? style.readBell : style.unreadBell;
    layout.bell = QSizeF(bell.side, bell.side);
    const double words = std::max(1.0, width - style.padding.left() - style.padding.right() - bell.side - style.gap);
    // Whole pixels: a pill exactly as wide as its words would cut them short by a rounding.
    const QSizeF chipSize = chip.size();
    layout.chip = data.read ? QSizeF() : QSizeF(std::ceil(chipSize.width()), std::ceil(chipSize.height()));
    const double titleWidth = std::max(1.0, words - (data.read ? 0 : layout.chip.width() + style.gap));
    layout.title = layoutText(data.title, data.read ? style.readTitleFont : style.unreadTitleFont, titleWidth, 0, TextOrigin::outside);
    layout.content = layoutText(data.content, style.contentFont, words, 0, TextOrigin::outside);
    layout.time = layoutText(data.timeText, style.timeFont, words, 1);
    layout.wordsHeight = std::max(layout.title.height(), layout.chip.height()) + style.lineGap + layout.content.height() +
                         style.lineGap + layout.time.height();
    return layout;
}

BadgeView chipOf(const NoticeCardStyle& style, const QString& label) {
    BadgeView chip(style.chip);
    chip.setText(label);
    return chip;
}

}  // namespace

NoticeCardData noticeCardData(const Notice& notice, const QString& timeText) {
    return {.id = notice.id, .title = notice.title, .content = notice.content, .timeText = timeText, .read = notice.read};
}

QString noticeCardText(const NoticeCardData& card, const AppLocalizations& texts) {
    QStringList lines{card.title};
    if (!card.read) lines << texts.unread();
    lines << card.content << card.timeText;
    return lines.join(QLatin1Char('\n'));
}

NoticeCardStyle noticeCardStyle(const AppTheme& theme) {
    const ColorScheme& colors = theme.colors;
    NoticeCardStyle style;
    style.unreadCard.color = colors.surface;
    style.unreadCard.radius = 16;
    style.unreadCard.borderColor = withOpacity(colors.primary, 0.5);
    style.unreadCard.borderWidth = 1.5;
    style.readCard = style.unreadCard;
    style.readCard.borderColor = withOpacity(colors.outline, 0.2);
    style.readCard.borderWidth = 1;
    style.readOpacity = 0.75;
    style.padding = scaledPaddingAll(16);
    style.gap = scaledSpacing(12);
    style.lineGap = scaledSpacing(6);
    style.spacing = scaledSpacing(12);
    // The bell on a small rounded square: outlined when read, filled and stronger when unread.
    style.unreadBell = tintedDiscStyle(Text::primary(), scaledSpacing(40), 10, scaledIconSize(22), 0.16);
    style.readBell = style.unreadBell;
    style.readBell.fill = Text::primary(0.08);
    style.readBell.tone = [](const AppTheme& active) { return active.colors.onSurfaceVariant; };
    style.readTitleFont = kitFont(scaledFontSize(16), QFont::DemiBold);
    style.unreadTitleFont = kitFont(scaledFontSize(16), QFont::ExtraBold);
    style.titleColor = colors.onSurface;
    style.contentFont = textFont(TextRole::body);
    style.readContentColor = colors.onSurfaceVariant;
    style.unreadContentColor = colors.onSurface;
    style.timeFont = textFont(TextRole::small);
    style.timeColor = withOpacity(colors.onSurfaceVariant, 0.8);
    style.chip = solidBadgeStyle(Text::primary(), [](const AppTheme& active) { return active.colors.onPrimary; },
                                 textFont(TextRole::caption, QFont::Bold));
    style.pressedOverlay = withOpacity(colors.onSurface, 0.06);
    return style;
}

int NoticeCard::heightForWidth(int width) const {
    const Layout layout = layOut(m_data, m_style, chipOf(m_style, m_unreadLabel), width);
    const double content = std::max(layout.bell.height(), layout.wordsHeight);
    return int(std::ceil(m_style.padding.top() + content + m_style.padding.bottom() + m_style.spacing));
}

void NoticeCard::paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, bool pressed) const {
    const QRectF outer(rect);
    const QRectF card = outer.adjusted(0, 0, 0, -m_style.spacing);
    const auto place = [&](const QRectF& logical) { return ui::visualRect(direction, outer, logical); };
    painter.save();
    if (m_data.read) painter.setOpacity(painter.opacity() * m_style.readOpacity);
    const ui::CardStyle& surface = m_data.read ? m_style.readCard : m_style.unreadCard;
    ui::paintCard(painter, card, surface);
    if (pressed) paintBox(painter, card, surface.radius, m_style.pressedOverlay);

    const BadgeView chip = chipOf(m_style, m_unreadLabel);
    const Layout layout = layOut(m_data, m_style, chip, outer.width());
    const QRectF inner = card.marginsRemoved(m_style.padding);
    const QRectF bellBox(inner.topLeft(), layout.bell);
    IconDiscView(m_data.read ? m_style.readBell : m_style.unreadBell,
                 ui::Icon::material(m_data.read ? u"notifications_none" : u"notifications"))
        .paint(painter, place(bellBox));

    const double left = bellBox.right() + m_style.gap;
    const double width = std::max(1.0, inner.right() - left);
    double top = inner.top();
    const double titleWidth = m_data.read ? width : std::max(1.0, width - layout.chip.width() - m_style.gap);
    layout.title.paint(painter, place(QRectF(left, top, titleWidth, layout.title.height())), m_style.titleColor, direction);
    if (!m_data.read) chip.paint(painter, place(QRectF(QPointF(inner.right() - layout.chip.width(), top), layout.chip)), direction);
    top += std::max(layout.title.height(), layout.chip.height()) + m_style.lineGap;
    layout.content.paint(painter, place(QRectF(left, top, width, layout.content.height())),
                         m_data.read ? m_style.readContentColor : m_style.unreadContentColor, direction);
    top += layout.content.height() + m_style.lineGap;
    layout.time.paint(painter, place(QRectF(left, top, width, layout.time.height())), m_style.timeColor, direction);
    painter.restore();
}

QRect NoticeCard::unreadChipRect(const QRect& rect, Qt::LayoutDirection direction) const {
    if (m_data.read) return {};
    const QRectF outer(rect);
    const QRectF inner = outer.adjusted(0, 0, 0, -m_style.spacing).marginsRemoved(m_style.padding);
    const Layout layout = layOut(m_data, m_style, chipOf(m_style, m_unreadLabel), outer.width());
    const QRectF chip(QPointF(inner.right() - layout.chip.width(), inner.top()), layout.chip);
    return ui::visualRect(direction, outer, chip).toAlignedRect();
}

// Made again after a theme or language switch (the language decides the font families), and
// when the window's size changes the metrics' scale.
const NoticeCardStyle& NoticeCardPainter::style() const {
    const double scale = ResponsiveMetrics::scale() * ResponsiveMetrics::textFactor();
    if (!m_style || m_styleScale != scale) {
        m_style = noticeCardStyle(ActiveTheme::instance().theme());
        m_styleScale = scale;
    }
    return *m_style;
}

int NoticeCardPainter::heightForWidth(const QModelIndex& index, int width) const {
    const QString label = m_unreadLabel();
    return NoticeCard(m_dataOf(index), label, style()).heightForWidth(width);
}

void NoticeCardPainter::paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const {
    const QString label = m_unreadLabel();
    NoticeCard(m_dataOf(index), label, style()).paint(painter, rect, state.direction, state.pressed);
}

QList<RowTarget> NoticeCardPainter::targets(const QModelIndex& index, const QRect& rect, Qt::LayoutDirection direction) const {
    const QString label = m_unreadLabel();
    const QRect chip = NoticeCard(m_dataOf(index), label, style()).unreadChipRect(rect, direction);
    if (chip.isEmpty()) return {};
    return {RowTarget{QString::fromLatin1(kUnreadTarget), chip}};
}

}  // namespace qm
