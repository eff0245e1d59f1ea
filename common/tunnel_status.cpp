/*
 * Converts tunnel statuses to and from text through one table, so both directions and the
 * membership test agree on the spelling.
 */
#include "common/tunnel_status.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qm {

namespace {

constexpr std::array<std::pair<TunnelStatus, const char16_t*>, 6> kTexts{{
    {TunnelStatus::invalid, u"INVALID"},
    {TunnelStatus::stopped, u"STOPPED"},
    {TunnelStatus::starting, u"STARTING"},
    {TunnelStatus::started, u"STARTED"},
    {TunnelStatus::stopping, u"STOPPING"},
    {TunnelStatus::unknown, u"UNKNOWN"},
}};

auto entryFor(QStringView text) {
    return std::find_if(kTexts.cbegin(), kTexts.cend(),
                        [text](const auto& entry) { return text.compare(QStringView(entry.second), Qt::CaseInsensitive) == 0; });
}

}  // namespace

QString tunnelStatusText(TunnelStatus status) {
    for (const auto& [value, text] : kTexts) {
        if (value == status) return QString::fromUtf16(text);
    }
    // Reached only by a value outside the table, such as an integer cast to the enum.
    return QStringLiteral("UNKNOWN");
}

TunnelStatus tunnelStatusFromText(QStringView text) {
    const auto found = entryFor(text);
    // "UNKNOWN" and unlisted text give the same value here; isTunnelStatusText() tells them apart.
    return found != kTexts.cend() ? found->first : TunnelStatus::unknown;
}

bool isTunnelStatusText(QStringView text) {
    return entryFor(text) != kTexts.cend();
}

}  // namespace qm
