/*
 * Runs the opening page from its first frame to the dashboard. shown() builds the scene,
 * afterFirstFrame() starts the picture decodes and runStartupChecks, and that coroutine ends in
 * enterDashboard unless the page has gone. A quick entry, a start-up within its limit and one past
 * it differ only in how much is awaited before leaving; the rest goes on detached. The coroutines
 * hold QPointers and test them after waiting, since page and provider may vanish meanwhile. The
 * set of ready checks belongs to the page, so it outlives a rebuilt scene.
 */
#include "app/connection/screens/landing_screen.h"

#include "app/connection/screens/landing_scene.h"
#include "app/connection/screens/landing_status_strip.h"
#include "app/connection/tlx_provider.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/responsive_metrics.h"
#include "common/async.h"
#include "common/startup_trace.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/router.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace qm {
namespace {

// The start-up that ran past its limit, then the account checks, in the background.
QCoro::Task<> finishInBackground(Shared<void> start, QPointer<LandingScreen> page, QPointer<ApiProvider> api) {
    try {
        co_await start;
    } catch (...) {
        logEscaped("landing service start", std::current_exception());
        // Without a started service the account checks are skipped.
        co_return;
    }
    auto checks = LandingScreen::runAccountChecks(page, api);
    co_await checks;
}

// The background work of the quick entry. It has no time limit, because nothing on screen waits
// for it.
QCoro::Task<> startThenCheck(QPointer<LandingScreen> page, QPointer<ApiProvider> api) {
    if (!api) co_return;
    auto start = Shared<void>::run(api->ensureServiceStarted());
    auto rest = finishInBackground(start, page, api);
    co_await rest;
}

// Null and objects count as empty too, even an object with entries.
bool isNonEmptyList(const Json& list) { return list.is_array() && !list.empty(); }

}  // namespace

LandingScreen::LandingScreen() : m_exitController(new ui::AnimationController(kExitDuration, this)) {
    setObjectName(QStringLiteral("landing-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void LandingScreen::shown() {
    build();
    if (auto* settings = findSettingsStore(this)) {
        connect(settings, &SettingsStore::changed, this, [this] {
            // Reads m_scene when the signal arrives, because build() may have replaced the scene
            // since the connection was made.
            if (m_scene) m_scene->setVersion(versionText());
        });
    }
}

QString LandingScreen::versionText() const {
    const SettingsStore* settings = findSettingsStore(this);
    return settings ? settings->versionLabel() : QString();
}

void LandingScreen::build() {
    const AppLocalizations* texts = catalogueOf(this);
    updateResponsiveMetrics(this);
    // The old strip sits in the old scene's panel and goes with it, so m_strip must be set anew
    // right after.
    delete m_scene;
    m_strip = new LandingStatusStrip(landingChecks(texts));
    // A language change rebuilds the strip with all icons waiting; this brings back the checks
    // already passed.
    m_strip->setReady(m_readyChecks);
    m_scene = new LandingScene(texts ? texts->appName() : QStringLiteral("Quillmoor"),
                               texts ? texts->brandTagline() : QString(), versionText(), m_strip);
    auto* fade = new QGraphicsOpacityEffect(m_scene);
    // Starts from the exit animation's current value: a rebuild at 0.25 begins at opacity 0.75
    // instead of flashing back to full.
    fade->setOpacity(1 - m_exitController->value());
    m_scene->setGraphicsEffect(fade);
    connect(m_exitController, &ui::AnimationController::valueChanged, fade, [fade](double value) { fade->setOpacity(1 - value); });
    layout()->addWidget(m_scene);
    // A scene rebuilt later gets no first-frame call of its own, so it is allowed to decode here.
    if (m_framed) m_scene->decodePictures();
}

void LandingScreen::changeEvent(QEvent* event) {
    ui::Page::changeEvent(event);
    // Before shown() there is no scene, and the first build reads the catalogue then in force.
    if (event->type() == QEvent::LanguageChange && m_scene) build();
}

void LandingScreen::afterFirstFrame() {
    markStartup(QStringLiteral("landing first frame"));
    m_framed = true;
    if (m_scene) m_scene->decodePictures();
    detach(runStartupChecks(), "runStartupChecks");
}

void LandingScreen::closed() {
    m_enterTimer.cancel();
    m_exitController->stop();
}

void LandingScreen::markCheckReady(const QString& id) {
    // Background checks may still report after the page has closed; those calls and repeated ones
    // change nothing.
    if (!isStillShown() || m_readyChecks.contains(id)) return;
    m_readyChecks.insert(id);
    if (m_strip) m_strip->setReady(m_readyChecks);
}

void LandingScreen::enterDashboard() {
    m_enterTimer.cancel();
    // Deferred to the event loop, and a second call replaces the pending one. m_leaving is set
    // only while the page is shown, and it keeps the fade from starting twice.
    m_enterTimer = Clock::instance().singleShot(Millis(0), [this] {
        m_enterTimer = {};
        if (!isStillShown() || std::exchange(m_leaving, true)) return;
        // Connected before forward(), so the end of the fade cannot be missed.
        connect(m_exitController, &ui::AnimationController::settled, this, [this] {
            if (!isStillShown()) return;
            if (auto* router = ui::Router::of(this)) router->go(QStringLiteral("/dashboard"));
        }, Qt::SingleShotConnection);
        m_exitController->forward();
    });
}

QCoro::Task<> LandingScreen::runStartupChecks() {
    QPointer self(this);
    markCheckReady(QStringLiteral("app"));
    if (findTlxProvider(this)) markCheckReady(QStringLiteral("simulation"));
    QPointer<ApiProvider> api = findApiProvider(this);
    if (api) {
        auto fastCheck = canEnterFast(api);
        const bool fast = co_await fastCheck;
        if (!self) co_return;
        if (fast) {
            // Both marks rest on the restored session and the cached membership; the actual
            // requests follow in startThenCheck.
            markCheckReady(QStringLiteral("account"));
            markCheckReady(QStringLiteral("privacy"));
            enterDashboard();
            detach(startThenCheck(self, api), "landing background start");
            co_return;
        }
    }
    if (!isStillShown()) co_return;
    if (api) {
        // Shared, so that a start that outlasts kStartLimit can be handed on to finishInBackground
        // instead of being run a second time.
        auto start = Shared<void>::run(api->ensureServiceStarted());
        bool inTime = false;
        bool failed = false;
        try {
            auto waiting = waitAtMost(start, kStartLimit);
            inTime = co_await waiting;
        } catch (...) {
            logEscaped("landing service start", std::current_exception());
            failed = true;
        }
        if (!self) co_return;
        if (inTime && !failed) {
            // Awaited before leaving: the limits allow up to 8 s for the refresh, 10 s for a guest
            // account and 8 s for the shop, 26 s in all.
            auto checks = runAccountChecks(self, api);
            co_await checks;
            if (!self) co_return;
        } else if (!failed) {
            detach(finishInBackground(start, self, api), "landing account checks");
        }
    }
    // Reached without a provider, after a failed or late start, and after finished checks alike:
    // none of these keeps the user on this page.
    enterDashboard();
}

// Answers true only if a session was restored and the settings loaded in time with a cached
// membership. A time-out, a vanished object or an exception means false, which leads to the slower
// path.
QCoro::Task<bool> LandingScreen::canEnterFast(QPointer<ApiProvider> api) {
    try {
        if (!api) co_return false;
        QPointer self(this);
        // The stored sign-in is read after the first frame.
        auto initializing = api->serviceInitialized();
        co_await std::move(initializing);
        if (!self || !api || !api->hasRestoredSession()) co_return false;
        QPointer<SettingsStore> settings = findSettingsStore(this);
        if (!settings) co_return false;
        auto ready = waitAtMost(settings->ready(), kSettingsLimit);
        const bool loaded = co_await ready;
        co_return loaded && settings && settings->hasCachedMembership();
    } catch (...) {
        logEscaped("landing fast entry", std::current_exception());
        co_return false;
    }
}

QCoro::Task<> LandingScreen::runAccountChecks(QPointer<LandingScreen> page, QPointer<ApiProvider> api) {
    const auto mark = [page](const char* id) {
        if (page) page->markCheckReady(QString::fromLatin1(id));
    };
    if (!api || api->isEndpointUnavailable()) co_return;
    // Marked once the endpoint is not reported unavailable, before the refresh has answered.
    mark("account");
    try {
        auto refreshing = waitAtMost(api->refreshAccount(true), kRefreshLimit);
        const auto refreshed = co_await refreshing;
        // A guest account is requested only when the wait for the refresh succeeded and there is
        // still no authenticated session.
        if (refreshed && api && !api->isAuthenticated()) {
            auto guest = waitAtMost(api->ensureGuestAccount(), kGuestLimit);
            co_await guest;
        }
    } catch (...) {
        // Neither a failed refresh nor a declined guest account keeps the app from opening.
        logEscaped("landing account check", std::current_exception());
    }
    if (!api) co_return;
    try {
        auto shop = waitAtMost(api->loadShop(), kShopLimit);
        co_await shop;
    } catch (...) {
        logEscaped("landing shop check", std::current_exception());
        co_return;
    }
    // Looks at the lists rather than at the outcome of the wait, so data loaded earlier counts
    // even if this load ran out of time.
    if (api && isNonEmptyList(api->products()) && isNonEmptyList(api->bonuses())) mark("privacy");
}

}  // namespace qm
