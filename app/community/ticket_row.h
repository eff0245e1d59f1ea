#pragma once

#include "app/community/ticket_texts.h"
#include "app/community/ticket_unread_rules.h"
#include "app/kit/app_theme.h"
#include "app/kit/row_list.h"
#include "common/json.h"
#include "platform/toolkit/ui/surface_style.h"

#include <optional>

namespace qm {

class AppLocalizations;

// What a ticket's row shows, read once from its record.
struct TicketRowData {
    QString id;
    QString subject;
    TicketStatusLook status;
    QString content;  // without the device footer
    QString timeText;
    bool unread = false;

    bool operator==(const TicketRowData&) const = default;
};

TicketRowData ticketRowData(const Json& ticket, const TicketLastSeen& lastSeen, std::int64_t nowUtcMs, const AppLocalizations& texts);
// The row's words top to bottom, led by "Unread" while it is: what automation and assistive
// tools read of a painted row.
QString ticketRowText(const TicketRowData& row, const AppLocalizations& texts);

struct TicketRowStyle {
    ui::CardStyle card;
    QMarginsF padding;
    double gap{};      // between the row's lines and beside the dot and the chip
    double lineGap{};  // between the subject and the number
    double spacing{};  // between two rows
    double dotSize{};
    QColor dotColor;
    QFont subjectFont;
    QFont unreadSubjectFont;
    QColor subjectColor;
    QFont smallFont;   // the number and the time
    QColor mutedColor;
    QFont contentFont;
    QColor contentColor;
    int contentLines{};
    double clockSize{};
    double clockGap{};
    QFont chipFont;
    QMarginsF chipPadding;
    double chipRadius{};
    double chipIconSize{};
    double chipGap{};
    QColor pressedOverlay;
};

TicketRowStyle ticketRowStyle(const AppTheme& theme);

// One ticket of the list, painted: the unread dot, the subject over its number, the status chip,
// the content cut to two lines, and when the ticket was opened, on a card.
class TicketRow {
public:
    TicketRow(const TicketRowData& data, const TicketRowStyle& style) : m_data(data), m_style(style) {}

    int heightForWidth(int width) const;
    void paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, bool pressed) const;

private:
    const TicketRowData& m_data;
    const TicketRowStyle& m_style;
};

// The ticket list's painter: rows of `dataOf` in the active theme's ticket style.
class TicketRowPainter : public RowPainter {
public:
    using DataOf = std::function<const TicketRowData&(const QModelIndex&)>;

    explicit TicketRowPainter(DataOf dataOf) : m_dataOf(std::move(dataOf)) {}

    int heightForWidth(const QModelIndex& index, int width) const override;
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const override;
    void themeChanged() override { m_style.reset(); }

private:
    const TicketRowStyle& style() const;

    DataOf m_dataOf;
    mutable std::optional<TicketRowStyle> m_style;
    mutable double m_styleScale = 0;  // the metrics' scale the style was made at
};

}  // namespace qm
