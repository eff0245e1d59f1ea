#pragma once

#include "common/json.h"
#include "platform/toolkit/ui/icon.h"

#include <QColor>
#include <QString>

#include <cstdint>

// The support pages' pure texts and looks: status chips, time texts and the length counters
// of the fields.
namespace qm {

class AppLocalizations;

struct TicketStatusLook {
    QString label;
    QColor color;
    ui::Icon icon;

    bool operator==(const TicketStatusLook&) const = default;
};

// By the lower-cased status; any other status shows itself upper-cased, in grey.
TicketStatusLook ticketStatusLook(const QString& status, const AppLocalizations& texts);
QString ticketStatusLabel(const QString& status, const AppLocalizations& texts);

// "3d ago" up to 7 whole days, then the local date as d/M/yyyy; the text itself when it
// does not parse; "" for none.
QString ticketListTimeText(const QString& isoTime, std::int64_t nowUtcMs, const AppLocalizations& texts);
// Under a message: always relative ("30d ago"), fractions beyond six digits cut first.
QString messageTimeText(const QString& isoTime, std::int64_t nowUtcMs, const AppLocalizations& texts);

enum class CounterLevel { normal, warning, danger };
// The level of a length counter: normal while at least `warnAt` characters remain, warning
// while at least `dangerAt` remain, else danger.
CounterLevel counterLevel(qsizetype length, qsizetype maximum, qsizetype warnAt, qsizetype dangerAt);
QColor counterColor(CounterLevel level, const QColor& muted);


}  // namespace qm
