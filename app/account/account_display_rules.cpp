#include "app/account/account_display_rules.h"

#include <QStringList>

#include <cmath>

namespace qm {
namespace {

constexpr int kDateLength = 10;
const QString kActive = QStringLiteral("active");
const QString kTrial = QStringLiteral("trial");
const QString kExpired = QStringLiteral("expired");

}  // namespace

QString maskAccountId(const QString& id) {
    if (!id.contains(QLatin1Char('-'))) return id;
    const QStringList parts = id.split(QLatin1Char('-'));
    if (parts.size() < 5) return id;
    return parts[0] + QStringLiteral("-****-") + parts[4];
}

QString registrationDateText(const std::optional<QString>& date) {
    if (!date || date->isEmpty()) return QStringLiteral("-");
    return date->left(kDateLength);
}

QString membershipStatusOf(const std::optional<Json>& membership) {
    if (!membership || !membership->is_object()) return kExpired;
    const auto status = readText(*membership, "status");
    if (!status || status->isEmpty()) return kExpired;
    return *status;
}

bool isMembershipActive(const std::optional<Json>& membership) { return membershipStatusOf(membership) == kActive; }

QString membershipStatusLabel(const std::optional<Json>& membership, bool loading) {
    if (!membership) return loading ? QString() : QStringLiteral("Expired");
    const QString status = membershipStatusOf(membership);
    if (status == kTrial) return QStringLiteral("Trial");
    if (status == kActive) return QStringLiteral("Member");
    return QStringLiteral("Expired");
}

std::pair<QColor, QColor> statusChipColors(const QString& label) {
    const QString lower = label.toLower();
    if (lower == QLatin1String("member") || lower == kActive) return {QColor(0xFF062763), QColor(0xFF55BDF6)};
    if (lower == kTrial) return {QColor(0xFF1269E8), QColor(0xFF55BDF6)};
    return {QColor(0xFF78909C), QColor(0xFF546E7A)};
}

MembershipPalette membershipPalette(const QString& state) {
    const auto argb = [](QRgb value) { return QColor::fromRgba(value); };
    if (state == kActive) {
        return {argb(0xFFFFD700), argb(0xFFFFA500), argb(0x26FFD700), argb(0x1AFFA500), argb(0x4DFFD700), argb(0x4DFFD700)};
    }
    if (state == kTrial) {
        return {argb(0xFF2196F3), argb(0xFF03A9F4), argb(0x1A2196F3), argb(0x0D03A9F4), argb(0x4D2196F3), argb(0x262196F3)};
    }
    return {argb(0xFF9E9E9E), argb(0xFF757575), argb(0x1A9E9E9E), argb(0x0D757575), argb(0x339E9E9E), argb(0x1A000000)};
}

std::optional<qint64> referBonusDays(const Json& bonuses) {
    if (!bonuses.is_array()) return std::nullopt;
    for (const Json& bonus : bonuses) {
        if (!bonus.is_object()) continue;
        const auto name = readText(bonus, "name");
        if (!name || *name != QLatin1String("refer_bonus")) continue;
        const auto days = readOptionalReal(bonus, "days");
        // A day count past any real bonus is not a number we can show.
        if (!days || !*days || !std::isfinite(**days) || std::abs(**days) > 1e9) return std::nullopt;
        return static_cast<qint64>(std::trunc(**days));
    }
    return std::nullopt;
}

}  // namespace qm
