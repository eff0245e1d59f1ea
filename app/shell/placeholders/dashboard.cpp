#include "app/shell/placeholders/dashboard.h"

#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/shell/kit/provider_lookups.h"
#include "common/startup_trace.h"
#include "common/async.h"

#include <QPointer>

namespace qm {

Dashboard::Dashboard() : PlaceholderPage("dashboard-screen", &AppLocalizations::dashboard) {}

void Dashboard::afterFirstFrame() {
    markStartup(QStringLiteral("dashboard first frame"));
    detach(prepareConfig(), "dashboard config");
}

QCoro::Task<> Dashboard::prepareConfig() {
    // The provider outlives the page; nothing here touches the page after the call.
    if (QPointer<ApiProvider> api = findApiProvider(this)) co_await api->getConfig();
}

}  // namespace qm
