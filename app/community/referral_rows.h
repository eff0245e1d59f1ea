#pragma once

#include "app/kit/app_theme.h"
#include "app/kit/row_list.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace qm {

class AppLocalizations;
struct CommissionRecord;
struct TeamMember;

// A ranked member of the network tab, its texts ready to draw.
struct TeamRowData {
    QString rank;
    QColor tone;  // the colour of the member's distance
    QString count;
    QString commission;

    bool operator==(const TeamRowData&) const = default;
};

TeamRowData teamRowData(const TeamMember& member, int rank);

// A commission record of the earnings tab, its texts ready to draw.
struct CommissionRowData {
    QString badge;  // "D1", "D2", ...
    QColor tone;
    QString title;
    QString date;
    QString amount;  // "+" and the price

    bool operator==(const CommissionRowData&) const = default;
};

CommissionRowData commissionRowData(const AppLocalizations& texts, const CommissionRecord& record);

// The words of a row, for automation and assistive tools.
QString teamRowText(const TeamRowData& row);
QString commissionRowText(const CommissionRowData& row);

struct ReferralRowStyle {
    QMarginsF padding;
    double gap{};
    double badgeSize{};   // the rank's or the distance's disc
    double rankColumn{};  // the rank's column, as wide as the header's "#"
    double tint{};        // the disc's fill: its tone at this opacity
    QFont badgeFont;
    QFont countFont;
    QFont amountFont;
    QColor textColor;
    QColor iconColor;
    double iconSize{};
    double iconGap{};
    QColor amountColor;
    QColor divider;       // under every member but the last
    // The records' boxes.
    double boxRadius{};
    QColor boxBorder;
    double boxSpacing{};  // between two records
    QFont titleFont;
    QFont dateFont;
    QColor dateColor;
    QFont recordAmountFont;
};

ReferralRowStyle teamRowStyle(const AppTheme& theme);
ReferralRowStyle commissionRowStyle(const AppTheme& theme);

// The network tab's member rows: the rank on a disc of the distance's colour, the member's own
// referrals in the middle and the commission at the end.
class TeamRowPainter : public RowPainter {
public:
    using DataOf = std::function<const TeamRowData&(const QModelIndex&)>;
    explicit TeamRowPainter(DataOf dataOf) : m_dataOf(std::move(dataOf)) {}

    int heightForWidth(const QModelIndex& index, int width) const override;
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const override;

private:
    DataOf m_dataOf;
};

// The earnings tab's records: a box with the distance on a disc, "Commission Earned" over the
// date, and the amount at the end.
class CommissionRowPainter : public RowPainter {
public:
    using DataOf = std::function<const CommissionRowData&(const QModelIndex&)>;
    explicit CommissionRowPainter(DataOf dataOf) : m_dataOf(std::move(dataOf)) {}

    int heightForWidth(const QModelIndex& index, int width) const override;
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const override;

private:
    DataOf m_dataOf;
};

}  // namespace qm
