/*
 * Turns plan data into display strings without keeping any state: a badge passes through exact,
 * case-sensitive matches, and a possibly fractional number of days is reduced to a count in one
 * unit.
 */
#include "app/commerce/plan_texts.h"

#include "app/l10n/app_localizations.h"

#include <cmath>
#include <cstdint>

namespace qm {
namespace {

constexpr std::int64_t kMicrosPerMinute = 60'000'000;
constexpr std::int64_t kMicrosPerHour = 3'600'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

}  // namespace

QString badgeText(const AppLocalizations& texts, const std::optional<QString>& badge) {
    if (!badge || badge->isEmpty()) return {};
    if (*badge == QLatin1String("Best Value")) return texts.bestValue();
    if (*badge == QLatin1String("Most Popular") || *badge == QLatin1String("MOST_POPULAR")) return texts.mostPopular();
    if (*badge == QLatin1String("Great Deal")) return texts.greatDeal();
    return *badge;
}

QString planDurationText(const AppLocalizations& texts, double days) {
    // Rounding to whole microseconds first keeps a fraction from landing just short of its unit:
    // 1.0/24 days becomes 3'600'000'000, which reads as 1 hour and not as 59 minutes.
    const auto micros = std::int64_t(std::llround(days * double(kMicrosPerDay)));
    const std::int64_t wholeDays = micros / kMicrosPerDay;
    if (wholeDays >= 1) return QString::number(wholeDays) + QLatin1Char(' ') + texts.dayUnit(double(wholeDays));
    // The divisions drop the remainder: 1.5 days reads as 1 day, 0.5 as 12 hours and 0.02 as 28
    // minutes.
    const std::int64_t hours = micros / kMicrosPerHour;
    if (hours < 1) {
        const std::int64_t minutes = micros / kMicrosPerMinute;
        return QString::number(minutes) + QLatin1Char(' ') + texts.minuteUnit(double(minutes));
    }
    return QString::number(hours) + QLatin1Char(' ') + texts.hourUnit(double(hours));
}

QStringList planFeatureLines(const AppLocalizations& texts) {
    return {texts.unlimitedBandwidth(),    texts.accessPremiumServers(),  texts.priorityCustomerSupport(),
            texts.noSpeedLimits(),         texts.multipleDeviceSupport(), texts.advancedSecurityFeatures()};
}

}  // namespace qm
