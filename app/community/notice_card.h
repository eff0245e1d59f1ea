#pragma once

#include "app/kit/app_theme.h"
#include "app/kit/badge.h"
#include "app/kit/icon_disc.h"
#include "app/kit/row_list.h"
#include "platform/toolkit/ui/surface_style.h"

#include <optional>

namespace qm {

class AppLocalizations;
struct Notice;

// What a notice's card shows.
struct NoticeCardData {
    QString id;
    QString title;
    QString content;
    QString timeText;
    bool read = false;

    bool operator==(const NoticeCardData&) const = default;
};

NoticeCardData noticeCardData(const Notice& notice, const QString& timeText);
// The card's words top to bottom, "Unread" after the title while it is.
QString noticeCardText(const NoticeCardData& card, const AppLocalizations& texts);

struct NoticeCardStyle {
    ui::CardStyle readCard;
    ui::CardStyle unreadCard;
    double readOpacity{};  // a read card is drawn fainter as a whole
    QMarginsF padding;
    double gap{};          // between the bell and the words, and beside the chip
    double lineGap{};      // between the title, the content and the time
    double spacing{};      // between two cards
    IconDiscStyle readBell;
    IconDiscStyle unreadBell;
    QFont readTitleFont;
    QFont unreadTitleFont;
    QColor titleColor;
    QFont contentFont;
    QColor readContentColor;
    QColor unreadContentColor;
    QFont timeFont;
    QColor timeColor;
    BadgeStyle chip;
    QColor pressedOverlay;
};

NoticeCardStyle noticeCardStyle(const AppTheme& theme);

// One notice, whole: a bell tile, the title (with an "Unread" chip while unread), the content
// without a line limit and when it was published, painted on a card.
class NoticeCard {
public:
    NoticeCard(const NoticeCardData& data, const QString& unreadLabel, const NoticeCardStyle& style)
        : m_data(data), m_unreadLabel(unreadLabel), m_style(style) {}

    int heightForWidth(int width) const;
    void paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, bool pressed) const;
    // Where the "Unread" chip lies in `rect`; empty for a read notice.
    QRect unreadChipRect(const QRect& rect, Qt::LayoutDirection direction) const;

private:
    const NoticeCardData& m_data;
    const QString& m_unreadLabel;
    const NoticeCardStyle& m_style;
};

// The notices list's painter: cards of `dataOf`, their chips saying `unreadLabel()`. The chip is
// the card's target "unread", so automation can find it; a tap on it is a tap on the card.
class NoticeCardPainter : public RowPainter {
public:
    using DataOf = std::function<const NoticeCardData&(const QModelIndex&)>;

    NoticeCardPainter(DataOf dataOf, std::function<QString()> unreadLabel)
        : m_dataOf(std::move(dataOf)), m_unreadLabel(std::move(unreadLabel)) {}

    int heightForWidth(const QModelIndex& index, int width) const override;
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const override;
    QList<RowTarget> targets(const QModelIndex& index, const QRect& rect, Qt::LayoutDirection direction) const override;
    void themeChanged() override { m_style.reset(); }

    static constexpr char kUnreadTarget[] = "unread";

private:
    const NoticeCardStyle& style() const;

    DataOf m_dataOf;
    std::function<QString()> m_unreadLabel;
    mutable std::optional<NoticeCardStyle> m_style;
    mutable double m_styleScale = 0;  // the metrics' scale the style was made at
};

}  // namespace qm
