/*
 * Keeps one process-wide flag, false until a channel is remembered and overwritten by each later
 * call; the comparison with "direct" is case-sensitive.
 */
#include "app/service/distribution_channel.h"

namespace qm {
namespace {

bool g_directBuild = false;

}  // namespace

bool isDirectChannel(const QString& distributionChannel) {
    return distributionChannel == QLatin1String("direct");
}

void rememberDistributionChannel(const QString& distributionChannel) {
    g_directBuild = isDirectChannel(distributionChannel);
}

bool isDirectBuild() { return g_directBuild; }

}  // namespace qm
