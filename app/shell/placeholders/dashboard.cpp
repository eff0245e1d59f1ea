#include "app/shell/placeholders/dashboard.h"

#include "app/l10n/app_localizations.h"
#include "app/shell/startup_trace.h"

namespace qm {

Dashboard::Dashboard() : PlaceholderPage("dashboard-screen", &AppLocalizations::dashboard) {}

void Dashboard::afterFirstFrame() { markStartup(QStringLiteral("dashboard first frame")); }

}  // namespace qm
