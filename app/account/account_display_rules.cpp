/*
 * Turns raw account data into the texts and colours the account pages show. The functions hold no
 * state and answer missing or malformed input with a fallback: a dash, "expired" or no value.
 * Membership questions go through membershipStatusOf(), so the label and the active check agree on
 * what counts as expired.
 */
#include "app/account/account_display_rules.h"

#include "app/kit/palettes.h"

#include <QStringList>

#include <cmath>

namespace qm {
namespace {

constexpr int kDateLength = 10;
const QString kActive = QStringLiteral("active");
const QString kTrial = QStringLiteral("trial");
const QString kExpired = QStringLiteral("expired");

}  // namespace

// Masks by group, not by length: "a1-b2-c3-d4-e5" becomes "a1-****-e5". With six groups the last
// one is dropped too, and with four or fewer the id comes back whole.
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
    // The loading flag matters just while there is no membership; once one is present its status
    // decides, and an unknown status reads "Expired".
    if (!membership) return loading ? QString() : QStringLiteral("Expired");
    const QString status = membershipStatusOf(membership);
    if (status == kTrial) return QStringLiteral("Trial");
    if (status == kActive) return QStringLiteral("Member");
    return QStringLiteral("Expired");
}

// Takes the displayed label, ignoring case, and also accepts the raw status "active". An empty
// label, as shown during loading, gets the same colours as "Expired".
std::pair<QColor, QColor> statusChipColors(const QString& label) {
    const QString lower = label.toLower();
    const auto pair = [](const palette::GradientPair& colors) {
        return std::pair{palette::color(colors.from), palette::color(colors.to)};
    };
    if (lower == QLatin1String("member") || lower == kActive) return pair(palette::statusChip::member);
    if (lower == kTrial) return pair(palette::statusChip::trial);
    return pair(palette::statusChip::other);
}

MembershipPalette membershipPalette(const QString& state) {
    const palette::MembershipColors& c = state == kActive  ? palette::membership::active
                                         : state == kTrial ? palette::membership::trial
                                                           : palette::membership::expired;
    using palette::color;
    return {color(c.primary), color(c.secondary), color(c.cardGradientStart), color(c.cardGradientEnd), color(c.border),
            color(c.shadow)};
}

// The first entry named "refer_bonus" decides: if its day count is unusable the result is empty,
// and later entries are not tried. Fractions are cut toward zero, so 7.9 gives 7 and -2.5 gives
// -2.
std::optional<qint64> referBonusDays(const Json& bonuses) {
    if (!bonuses.is_array()) return std::nullopt;
    for (const Json& bonus : bonuses) {
        if (!bonus.is_object()) continue;
        const auto name = readText(bonus, "name");
        if (!name || *name != QLatin1String("refer_bonus")) continue;
        // Two levels of optional come back, so both must hold a value before the number is read.
        const auto days = readOptionalReal(bonus, "days");
        // A day count past any real bonus is not a number we can show.
        if (!days || !*days || !std::isfinite(**days) || std::abs(**days) > 1e9) return std::nullopt;
        return static_cast<qint64>(std::trunc(**days));
    }
    return std::nullopt;
}

}  // namespace qm
