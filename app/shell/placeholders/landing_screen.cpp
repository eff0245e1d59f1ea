/*
 * Runs the start-up steps once the first frame is out, then changes the route. The steps are
 * awaited in turn, and the page is checked again after each wait because it can be destroyed
 * meanwhile.
 */
#include "app/shell/placeholders/landing_screen.h"

#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/shell/kit/provider_lookups.h"
#include "common/startup_trace.h"
#include "common/async.h"
#include "platform/toolkit/ui/router.h"

#include <QPointer>

namespace qm {

LandingScreen::LandingScreen() : PlaceholderPage("landing-screen", &AppLocalizations::appName) {}

void LandingScreen::afterFirstFrame() {
    markStartup(QStringLiteral("landing first frame"));
    detach(getReady(), "landing");
}

QCoro::Task<> LandingScreen::getReady() {
    QPointer guard(this);
    // Without a provider the three waits are skipped and the page still moves on to the dashboard.
    if (QPointer<ApiProvider> api = findApiProvider(this)) {
        co_await api->ensureServiceStarted();
        if (!guard || !api) co_return;
        co_await api->refreshAccount(true);
        if (!guard || !api) co_return;
        co_await api->ensureGuestAccount();
        if (!guard) co_return;
    }
    // The user may have left for another page during the waits; going on would pull them away from
    // it.
    if (!isStillShown()) co_return;
    if (auto* router = ui::Router::of(this)) router->go(QStringLiteral("/dashboard"));
}

}  // namespace qm
