/*
 * Counts a server without a latency as finished but leaves the best value alone; so does a tie.
 */
#include "app/connection/screens/country_probe_progress.h"

namespace qm {

void recordServerResult(CountryProbeProgress& progress, std::optional<std::int64_t> latencyMs) {
    ++progress.finished;
    if (latencyMs && (!progress.bestLatencyMs || *progress.bestLatencyMs > *latencyMs)) progress.bestLatencyMs = latencyMs;
}

}  // namespace qm
