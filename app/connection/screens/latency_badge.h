#pragma once

#include "app/connection/screens/country_probe_progress.h"
#include "platform/toolkit/ui/icon.h"

#include <QColor>

#include <optional>

namespace qm {

// What a latency badge shows: a spinner while nothing is known yet, else a signal icon in
// its colour with the best latency, when there is one.
struct LatencyBadgeLook {
    bool spinner = false;
    ui::Icon icon{};
    QColor color{};  // invalid for the spinner, which takes the theme's outline colour
    QString text{};

    bool operator==(const LatencyBadgeLook&) const = default;
};

inline constexpr std::int64_t kSlowLatencyMs = 2000;

LatencyBadgeLook latencyBadgeLook(const std::optional<CountryProbeProgress>& progress);

class Badge;
class BadgeView;

// A small chip with the best measured latency of a group of servers.
Badge* latencyBadge(const std::optional<CountryProbeProgress>& progress = std::nullopt);
// The same chip as a painter, for rows drawn without a widget; `spinnerPhase` (0..1) turns the
// spinner while nothing is known yet.
BadgeView latencyBadgeView(const std::optional<CountryProbeProgress>& progress, double spinnerPhase);
void showLatency(Badge& badge, const std::optional<CountryProbeProgress>& progress);

}  // namespace qm
