#include "common/tunnel_status.h"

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

}  // namespace

QString tunnelStatusText(TunnelStatus status) {
    for (const auto& [value, text] : kTexts) {
        if (value == status) return QString::fromUtf16(text);
    }
    return QStringLiteral("UNKNOWN");
}

TunnelStatus tunnelStatusFromText(QStringView text) {
    for (const auto& [value, name] : kTexts) {
        if (text == QStringView(name)) return value;
    }
    return TunnelStatus::unknown;
}

}  // namespace qm
