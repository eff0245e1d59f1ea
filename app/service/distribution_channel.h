#pragma once

#include <QString>

namespace qm {

// Only this exact answer of the host marks the direct build.
bool isDirectChannel(const QString& distributionChannel);

// Set once by start-up, before any view exists, from the host's answer: the direct build
// ships the tunnel provider as a system extension. The commerce screens read it.
void rememberDistributionChannel(const QString& distributionChannel);
bool isDirectBuild();

}  // namespace qm
