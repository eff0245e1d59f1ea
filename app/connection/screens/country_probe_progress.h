#pragma once

#include <cstdint>
#include <optional>

namespace qm {

// Progress of a group of server probes: how many there are, how many have ended and the
// best latency measured so far (none until a probe succeeds).
struct CountryProbeProgress {
    int total = 0;
    int finished = 0;
    std::optional<std::int64_t> bestLatencyMs{};

    bool operator==(const CountryProbeProgress&) const = default;
};

// One more finished server; a lower latency becomes the best.
void recordServerResult(CountryProbeProgress& progress, std::optional<std::int64_t> latencyMs);

}  // namespace qm
