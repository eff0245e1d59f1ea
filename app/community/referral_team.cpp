/*
 * Reads loosely shaped referral JSON into plain records and words their fields for display. The
 * two list builders take their numbers through one helper, so a missing or unreadable field falls
 * back to a default instead of failing the whole list. The label functions turn a period, distance
 * or time into text from the AppLocalizations passed in. Nothing but constant tables is kept
 * between calls, so they can be called in any order.
 */
#include "app/community/referral_team.h"

#include "app/l10n/app_localizations.h"
#include "common/iso_time.h"

#include <QDateTime>

#include <algorithm>
#include <array>

namespace qm {
namespace {

// Tests for an object before searching, so null, an array or a scalar yields the fallback, as does
// a value wholeNumber cannot read.
qint64 wholeOr(const Json& object, const char* key, qint64 fallback) {
    if (!object.is_object()) return fallback;
    const auto found = object.find(key);
    if (found == object.end()) return fallback;
    return wholeNumber(*found).value_or(fallback);
}

}  // namespace

std::vector<TeamMember> topTeamMembers(const Json& downlineData, std::size_t limit) {
    std::vector<TeamMember> members;
    const auto levels = downlineData.is_object() ? downlineData.find("downline") : downlineData.end();
    if (levels == downlineData.end() || !levels->is_array()) return members;
    for (std::size_t level = 0; level < levels->size(); ++level) {
        const Json& entries = (*levels)[level];
        if (!entries.is_array()) continue;
        for (const Json& entry : entries) {
            // The outer index is the distance less one: entries of downline[0] get 1, those of
            // downline[2] get 3. An entry that is not an object still becomes a member, with
            // zeros.
            members.push_back({qint64(level) + 1, wholeOr(entry, "count", 0), wholeOr(entry, "commission", 0)});
        }
    }
    // Ranking has to come before the cut, or a high earner on a deep level could be dropped.
    std::stable_sort(members.begin(), members.end(),
                     [](const TeamMember& a, const TeamMember& b) { return a.commissionCents > b.commissionCents; });
    // Only shrinks; resizing a shorter list up to the limit would append default members.
    if (members.size() > limit) members.resize(limit);
    return members;
}

qint64 earningsAmount(const Json& commissionStats, const QString& period) {
    return wholeOr(commissionStats, period == QLatin1String(kPeriodMonth) ? "this_month" : "total_earned", 0);
}

QString periodLabel(const AppLocalizations& texts, const QString& period) {
    if (period == QLatin1String("day")) return texts.day();
    if (period == QLatin1String("week")) return texts.week();
    if (period == QLatin1String(kPeriodMonth)) return texts.month();
    if (period == QLatin1String(kPeriodYear)) return texts.year();
    return period;
}

std::vector<CommissionRecord> firstCommissionRecords(const Json& history, std::size_t limit) {
    std::vector<CommissionRecord> records;
    if (!history.is_array()) return records;
    for (const Json& entry : history) {
        // Tested before the push, so a limit of 0 gives no records.
        if (records.size() == limit) break;
        CommissionRecord record;
        record.distance = wholeOr(entry, "distance", 1);
        record.amountCents = wholeOr(entry, "amount", 0);
        if (entry.is_object()) {
            // Both optional layers must hold a value before the text is taken. Otherwise createdAt
            // stays empty and the record is still kept.
            if (const auto created = readOptionalText(entry, "created_at"); created && *created) record.createdAt = **created;
        }
        records.push_back(std::move(record));
    }
    return records;
}

QString distanceLabel(const AppLocalizations& texts, qint64 distance) {
    switch (distance) {
    case 1: return texts.d1();
    case 2: return texts.d2();
    case 3: return texts.d3();
    default: return QStringLiteral("D") + QString::number(distance);
    }
}

QString recordDateText(const AppLocalizations& texts, const QString& time) {
    using Month = QString (AppLocalizations::*)() const;
    // Calendar order matters: March is month 3 and reads months[2].
    static const std::array<Month, 12> months{&AppLocalizations::jan, &AppLocalizations::feb, &AppLocalizations::mar,
                                              &AppLocalizations::apr, &AppLocalizations::may, &AppLocalizations::jun,
                                              &AppLocalizations::jul, &AppLocalizations::aug, &AppLocalizations::sep,
                                              &AppLocalizations::oct, &AppLocalizations::nov, &AppLocalizations::dec};
    // A time without a zone reads as UTC, which keeps it as written.
    const auto utcMs = parseIso8601(time);
    if (!utcMs) return {};
    const QDate date = QDateTime::fromMSecsSinceEpoch(*utcMs, Qt::UTC).date();
    return QString::number(date.day()) + QLatin1Char(' ') + (texts.*months[date.month() - 1])() + QLatin1Char(' ') +
           QString::number(date.year());
}

}  // namespace qm
