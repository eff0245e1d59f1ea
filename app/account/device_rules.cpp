/*
 * Turns raw device fields into what the device list shows: a platform name, an icon, a shortened
 * serial and a card's share of the entry animation. Each function works from its arguments alone
 * and keeps no state.
 */
#include "app/account/device_rules.h"

#include "app/l10n/app_localizations.h"

#include <algorithm>

namespace qm {
namespace {

constexpr int kSerialShown = 4;

}  // namespace

QString platformName(const AppLocalizations& texts, const QString& system) {
    // Case is ignored, but the whole text has to match: "MacOS" gives "macOS", while "iOS 17"
    // comes back unchanged.
    const QString lower = system.toLower();
    if (lower == QLatin1String("mobile")) return texts.mobile();
    if (lower == QLatin1String("desktop")) return texts.desktop();
    if (lower == QLatin1String("ios")) return QStringLiteral("iOS");
    if (lower == QLatin1String("android")) return QStringLiteral("Android");
    if (lower == QLatin1String("windows")) return QStringLiteral("Windows");
    if (lower == QLatin1String("macos") || lower == QLatin1String("mac")) return QStringLiteral("macOS");
    if (lower == QLatin1String("linux")) return QStringLiteral("Linux");
    return system;
}

ui::Icon platformIcon(const QString& system) {
    // Searches within the text, unlike platformName(), so "iOS 17" gets the ios icon. Empty text
    // or no match ends at the last line.
    const QString lower = system.toLower();
    using ui::IconFamily;
    if (lower.contains(QLatin1String("ios"))) return ui::Icon::fromCodePoint(IconFamily::faSolid, 0xF3CF);
    if (lower.contains(QLatin1String("android"))) return ui::Icon::fromCodePoint(IconFamily::faBrands, 0xF17B);
    if (lower.contains(QLatin1String("macos"))) return ui::Icon::fromCodePoint(IconFamily::faSolid, 0xF109);
    if (lower.contains(QLatin1String("windows")) || lower.contains(QLatin1String("linux"))) {
        return ui::Icon::fromCodePoint(IconFamily::faSolid, 0xF390);
    }
    return ui::Icon::fromCodePoint(IconFamily::faSolid, 0xF3CD);
}

QString maskSerial(const QString& serial) {
    // Up to eight characters the two ends would meet or overlap, leaving nothing to hide.
    // "ABCD12345678" becomes "ABCD••••5678".
    if (serial.size() <= 2 * kSerialShown) return serial;
    return serial.left(kSerialShown) + QStringLiteral("••••") + serial.right(kSerialShown);
}

StaggerInterval deviceItemInterval(int index) {
    // Card 2 runs from 0.16 to 0.46. From card 12 on the start is held at 0.9, so those cards
    // share 0.9 to 1.0.
    const double begin = std::clamp(index * 0.08, 0.0, 0.9);
    return {begin, std::clamp(begin + 0.3, begin, 1.0)};
}

}  // namespace qm
