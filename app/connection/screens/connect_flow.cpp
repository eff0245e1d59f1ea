/*
 * Carries a press of the dashboard's connect button through to a started or stopped tunnel, and
 * applies zone and routing changes. A press loops through nextConnectStep, which picks each step
 * from facts gathered anew. A start ends by arming a timer whose check saves the working
 * configuration or retries once with a fresh one, and the retry arms a second check. Page, card
 * and providers may be gone after a co_await, so they are held in QPointers and tested again on
 * resuming. Flags and configurations change through write(), which drops the change once the page
 * is no longer shown.
 */
#include "app/connection/screens/connect_flow.h"

#include "app/connection/screens/connect_step.h"

#include "app/connection/config_helper.h"
#include "app/connection/connectivity.h"
#include "app/connection/screens/failure_text.h"
#include "app/connection/screens/membership_expiry.h"
#include "app/connection/screens/message_sheet.h"
#include "app/connection/screens/zone_picker.h"
#include "app/connection/tlx_provider.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/tlx_messenger.h"
#include "common/async.h"
#include "common/log.h"
#include "platform/toolkit/ui/page.h"
#include "platform/toolkit/ui/router.h"

namespace qm {
namespace {

const Logger kLog(QStringLiteral("[Dashboard] "));
const QString kShop = QStringLiteral("/shop");
const QString kLoginGuide = QStringLiteral("/profile?showLoginGuide=true");

QString textOf(const QWidget* context, QString (AppLocalizations::*key)() const) {
    const AppLocalizations* texts = catalogueOf(context);
    return texts ? (texts->*key)() : QString();
}

bool isEmpty(const std::optional<QString>& text) { return !text || text->isEmpty(); }


// The picker's action outlives neither the flow nor its own sheet by reference: the flow is
// held weakly and the options by value in the frame.
QCoro::Task<> applyZoneVia(QPointer<ConnectFlow> flow, ZoneConfigOptions options) {
    if (!flow) co_return;
    auto applying = flow->applyZoneConfig(std::move(options));
    co_await applying;
}

}  // namespace

ConnectFlow::ConnectFlow(ui::Page* dashboard) : QObject(dashboard), m_page(dashboard) {}

bool ConnectFlow::isShown() const { return m_page && m_page->isStillShown(); }

bool ConnectFlow::isMounted(const QPointer<QWidget>& context) const { return context && isShown(); }

void ConnectFlow::navigate(QWidget* context, const QString& location) const {
    if (auto* router = ui::Router::of(context)) router->go(location);
}

void ConnectFlow::cancelTimers() {
    m_verifyTimer.cancel();
    m_retryVerifyTimer.cancel();
}

// Turns a fetched configuration into the text handed to the tunnel for the given zone; without a
// ConfigHelper on the page the configuration comes back unchanged.
QCoro::Task<QString> ConnectFlow::prepare(QString config, std::optional<QString> zone) {
    auto* helper = ui::findProvided<ConfigHelper>(m_page);
    if (!helper) co_return config;
    auto preparing = helper->prepareForConnect(std::move(config), std::move(zone));
    co_return co_await preparing;
}

QCoro::Task<bool> ConnectFlow::hasNetwork() {
    auto checking = Connectivity::instance().check();
    const auto kinds = co_await checking;
    // A query that cannot tell lets the connect go on; the start reports its own failure.
    if (!kinds) co_return true;
    for (const ConnectionKind kind : *kinds) {
        if (kind != ConnectionKind::none) co_return true;
    }
    co_return false;
}

// Answers false at once, without a request, while the known expiry has not passed. Otherwise it
// refreshes once and reads the expiry again, since the refresh may have brought a later one.
QCoro::Task<bool> ConnectFlow::ensureMembershipBeforeConnect() {
    if (!hasExpired(membershipExpiryText(m_page))) co_return false;
    QPointer guard(this);
    QPointer<ApiProvider> api = findApiProvider(m_page);
    if (!api) co_return true;
    try {
        auto refreshing = api->refreshMembership();
        co_await refreshing;
    } catch (...) {
        kLog.info(QStringLiteral("membership refresh before connect failed: ") + describeFailure(std::current_exception()));
        // A failed refresh proves nothing about the membership, so the connect goes on instead of
        // ending at the shop.
        co_return false;
    }
    if (!guard) co_return false;
    co_return hasExpired(membershipExpiryText(m_page));
}

// Each round gathers the facts, asks for the next step and performs it. Steps that await record
// their result in `facts` and break for another round; the others return. A full start runs
// checkNetwork, checkMembership, fetchConfiguration, prepareConfiguration, startTunnel and
// verifyLater, six rounds in all.
QCoro::Task<> ConnectFlow::onConnectPressed(QWidget* rawContext, bool wasStarted) {
    QPointer guard(this);
    const QPointer<QWidget> context(rawContext);
    QPointer<TlxProvider> tlx = findTlxProvider(rawContext);
    if (tlx) detach(tlx->clearLogs(), "clearLogs");
    QPointer<ApiProvider> api = findApiProvider(rawContext);
    std::optional<QString> config;
    QString prepared;

    ConnectFacts facts{.wasStarted = wasStarted};
    for (;;) {
        // Read anew in each round because the last step may have suspended long enough for the
        // page to close or the membership to change. There is no co_await between these reads and
        // the chosen case, which is why fetchConfiguration can use `api` and startTunnel can use
        // `tlx` without testing them again.
        facts.pageShown = isShown();
        facts.cardPresent = !context.isNull();
        facts.hasService = !api.isNull();
        facts.signedIn = api && api->isAuthenticated();
        facts.member = api && api->isMember();
        facts.membershipExpired = api && api->isMembershipExpired();
        facts.hasTunnel = !tlx.isNull();
        switch (nextConnectStep(facts)) {
        case ConnectStep::checkNetwork: {
            auto checking = hasNetwork();
            facts.online = co_await checking;
            break;
        }
        case ConnectStep::leave:
            co_return;
        case ConnectStep::reportOffline:
            showErrorMessage(context, textOf(context, &AppLocalizations::noNetworkConnection));
            co_return;
        case ConnectStep::disconnect:
            // The user's own stop ends the pending check: found "STOPPED", it would start the
            // tunnel again behind the user's back.
            cancelTimers();
            write([this] {
                m_verificationPending = false;
                m_pendingConfig.reset();
                m_pendingRetryConfig.reset();
            });
            warningHaptic();
            if (tlx) detach(tlx->toggleService(context, m_lastConfig), "disconnect");
            co_return;
        case ConnectStep::reportServiceUnavailable:
            showErrorMessage(context, textOf(context, &AppLocalizations::serviceUnavailable));
            co_return;
        case ConnectStep::askToLogIn:
            showWarningMessage(context, textOf(context, &AppLocalizations::loginToContinue));
            navigate(context, kLoginGuide);
            co_return;
        case ConnectStep::activateMembership:
            showWarningMessage(context, textOf(context, &AppLocalizations::activateMembershipContinue));
            navigate(context, kShop);
            co_return;
        case ConnectStep::checkMembership: {
            auto checking = ensureMembershipBeforeConnect();
            facts.membershipLapsed = co_await checking;
            break;
        }
        case ConnectStep::renewMembership:
            errorHaptic();
            showWarningMessage(context, textOf(context, &AppLocalizations::membershipExpiredRenew));
            navigate(context, kShop);
            co_return;
        case ConnectStep::fetchConfiguration: {
            warningHaptic();
            // m_connecting ends when the start request has been answered; m_verificationPending
            // stays on after that, until a later check settles the start.
            write([this] { m_verificationPending = m_connecting = true; });
            auto fetching = api->getConfig();
            config = co_await fetching;
            if (!guard) co_return;
            // A fetch that brings nothing falls back on the last configuration this flow
            // remembers, so an empty answer after an earlier connect still goes on to preparation.
            if (isEmpty(config)) config = m_lastConfig;
            // Storing even a false matters: an unset value means not fetched yet, and the loop
            // would choose the fetch again.
            facts.hasConfiguration = !isEmpty(config);
            break;
        }
        case ConnectStep::abandonFetch:
            write([this] { m_connecting = false; });
            co_return;
        case ConnectStep::reportNoConfiguration:
            showErrorMessage(context, textOf(context, &AppLocalizations::serviceConfigUnavailable));
            write([this] { m_verificationPending = m_connecting = false; });
            co_return;
        case ConnectStep::prepareConfiguration: {
            QPointer<SettingsStore> store = findSettingsStore(context);
            const std::optional<QString> zone = store ? store->selectedZone() : std::nullopt;
            // The timers' checks get no arguments, so the card and the store are kept here for
            // their messages, navigation and retry.
            m_pressContext = context;
            m_pressStore = store;
            auto preparing = prepare(*config, zone);
            prepared = co_await preparing;
            if (!guard) co_return;
            // What is kept is the configuration as fetched, not the prepared text, so a later
            // start can prepare it again with another zone. m_pendingConfig waits until the check
            // finds the tunnel started, and is saved then.
            write([this, &config] { m_lastConfig = m_pendingConfig = config; });
            facts.prepared = true;
            break;
        }
        case ConnectStep::abandonStart:
            write([this] { m_connecting = m_verificationPending = false; });
            co_return;
        case ConnectStep::startTunnel: {
            cancelTimers();
            auto starting = tlx->toggleService(context, prepared);
            co_await starting;
            facts.startRequested = true;
            break;
        }
        case ConnectStep::verifyLater:
            write([this] { m_connecting = false; });
            cancelTimers();
            // Counted from the host's answer, not from the press: a slow start request does
            // not eat into the time the tunnel has to come up.
            m_verifyTimer =
                Clock::instance().singleShot(kVerifyDelay, [this] { detach(verifyStartAndRetry(), "verifyStartAndRetry"); });
            co_return;
        }
        // The next round calls isShown(), which reads a member, so a deleted flow must end here.
        if (!guard) co_return;
    }
}

// Runs once kVerifyDelay has passed after the start was answered. A stopped tunnel leads to the
// expiry message, to one retry with a fresh configuration or to the failure message; a started one
// gets its configuration saved.
QCoro::Task<> ConnectFlow::verifyStartAndRetry() {
    QPointer guard(this);
    QPointer<TlxProvider> tlx = findTlxProvider(m_page);
    QPointer<ApiProvider> api = findApiProvider(m_page);
    const TunnelStatus status = tlx ? tlx->status() : TunnelStatus::unknown;
    // The flag tells a failed start from a stop the user asked for, because the disconnect step
    // clears it.
    if (status == TunnelStatus::stopped && m_verificationPending) {
        if (api) {
            auto refreshing = api->refreshMembership();
            co_await refreshing;
            if (!guard) co_return;
        }
        const bool expired = !api || api->isStoredMembershipExpired();
        if (expired) {
            write([this] { m_verificationPending = false; });
            if (isMounted(m_pressContext)) {
                showWarningMessage(m_pressContext, textOf(m_pressContext, &AppLocalizations::membershipExpiredRenew));
                navigate(m_pressContext, kShop);
            }
            co_return;
        }
        auto fetching = api->fetchConfig(false, false);
        const std::optional<QString> fresh = co_await fetching;
        if (!guard) co_return;
        if (!isEmpty(fresh) && isShown() && isMounted(m_pressContext)) {
            const std::optional<QString> zone = m_pressStore ? m_pressStore->selectedZone() : std::nullopt;
            // The disabled cache file goes only into the text for this start; `fresh` is
            // remembered, and later saved, as it was fetched.
            auto preparing = prepare(withCacheFileDisabled(*fresh), zone);
            const QString prepared = co_await preparing;
            if (!guard) co_return;
            write([this, &fresh] { m_lastConfig = m_pendingRetryConfig = fresh; });
            if (isMounted(m_pressContext) && tlx) {
                detach(tlx->toggleService(m_pressContext, prepared), "retry start");
                // This delay counts from the request, because the start above is detached, while
                // the first check counts from the answer. verifyRetryStart arms no further timer,
                // so a press gets one retry at most.
                m_retryVerifyTimer.cancel();
                m_retryVerifyTimer =
                    Clock::instance().singleShot(kVerifyDelay, [this] { detach(verifyRetryStart(), "verifyRetryStart"); });
            }
            co_return;
        }
        write([this] { m_verificationPending = false; });
        if (isMounted(m_pressContext)) {
            showErrorMessage(m_pressContext, textOf(m_pressContext, &AppLocalizations::startServiceFailed));
        }
        co_return;
    }
    if (status == TunnelStatus::started && m_pendingConfig && isShown() && api) {
        // This configuration is saved only after its tunnel was seen started, so one that fails to
        // start is not saved from here. The local copy stays valid during the save, when a
        // disconnect may reset the member.
        const QString working = *m_pendingConfig;
        auto saving = api->saveConfig(working);
        co_await saving;
        if (!guard) co_return;
        write([this] {
            m_pendingConfig.reset();
            m_verificationPending = false;
        });
    }
}

// Settles the retry for good: a started tunnel gets the fresh configuration saved, and otherwise
// the pending state is cleared and the failure reported.
QCoro::Task<> ConnectFlow::verifyRetryStart() {
    QPointer guard(this);
    QPointer<TlxProvider> tlx = findTlxProvider(m_page);
    QPointer<ApiProvider> api = findApiProvider(m_page);
    if (tlx && tlx->status() == TunnelStatus::started && m_pendingRetryConfig && isShown() && api) {
        const QString working = *m_pendingRetryConfig;
        auto saving = api->saveConfig(working);
        co_await saving;
        if (!guard) co_return;
        write([this] {
            m_pendingRetryConfig.reset();
            m_verificationPending = false;
        });
        co_return;
    }
    if (!isShown()) co_return;
    write([this] {
        m_pendingRetryConfig.reset();
        m_verificationPending = false;
    });
    if (isMounted(m_pressContext)) {
        showErrorMessage(m_pressContext, textOf(m_pressContext, &AppLocalizations::startServiceFailed));
    }
}

// Fetches a configuration, settles the zone, prepares the text and restarts a running tunnel if
// the options ask for it. When no configuration can be had it ends with a message before the zone
// is saved or the tunnel touched.
QCoro::Task<> ConnectFlow::applyZoneConfig(ZoneConfigOptions options) {
    QPointer guard(this);
    const QPointer<QWidget> page(m_page.data());
    QPointer<ApiProvider> api = findApiProvider(page);
    QPointer<SettingsStore> store = findSettingsStore(page);
    QPointer<TlxProvider> tlx = findTlxProvider(page);
    if (!api || !api->isAuthenticated()) co_return;

    std::optional<QString> config;
    try {
        if (options.freshConfig) {
            auto fetching = api->refreshConfig();
            config = co_await fetching;
        } else {
            auto fetching = api->getConfig();
            config = co_await fetching;
        }
    } catch (...) {
        logEscaped("ConnectFlow config", std::current_exception());
        if (guard && isShown()) showErrorMessage(page, textOf(page, &AppLocalizations::serviceConfigUnavailable));
        co_return;
    }
    if (!guard) co_return;
    if (isEmpty(config)) {
        if (isShown()) showErrorMessage(page, textOf(page, &AppLocalizations::serviceConfigUnavailable));
        co_return;
    }

    std::optional<QString> zone = options.zone;
    // The stored zone is either read or replaced, not both. A given zone of std::nullopt is passed
    // to the store as well, so the earlier choice does not silently stay in force.
    if (options.useStoredZone) {
        zone = store ? store->selectedZone() : std::nullopt;
    } else if (store) {
        detach(store->saveSelectedZone(options.zone), "saveSelectedZone");
    }
    auto preparing = prepare(*config, zone);
    const QString prepared = co_await preparing;
    if (!guard || !isShown()) co_return;
    write([this, &config] { m_lastConfig = config; });

    if (!tlx || tlx->status() != TunnelStatus::started || !options.restartIfStarted) co_return;
    try {
        auto stopping = tlx->toggleService(page, std::nullopt);
        co_await stopping;
        // The answer to the stop request does not prove that the tunnel is down, so its status is
        // polled before the new start: 20 polls of 200 ms give it about 4 seconds. The loop also
        // ends early if the provider goes away.
        for (int poll = 0; poll < kStopPolls && tlx && tlx->status() != TunnelStatus::stopped; ++poll) {
            co_await Clock::instance().sleep(kStopPoll);
        }
        if (!guard || !tlx) co_return;
        if (tlx->status() != TunnelStatus::stopped) {
            // The stop did not come within its window: say so rather than leave the tunnel
            // in whatever state the stop left it without a word.
            if (isMounted(page)) showErrorMessage(page, textOf(page, &AppLocalizations::startServiceFailed));
            co_return;
        }
        if (isMounted(page)) {
            auto starting = tlx->toggleService(page, prepared);
            co_await starting;
        }
    } catch (...) {
        log::write(log::Level::Info, QStringLiteral("Error restarting service with new config: ") +
                                         describeFailure(std::current_exception()));
        if (guard && isMounted(page)) showErrorMessage(page, textOf(page, &AppLocalizations::startServiceFailed));
    }
}

// Stores the mode first, then asks a running tunnel to switch, and last fetches a fresh
// configuration for the stored zone. That last step has its restart turned off, so the tunnel
// stays up. Asking for the mode already in force returns before any work.
QCoro::Task<> ConnectFlow::changeRouteMode(bool global) {
    QPointer guard(this);
    QPointer<SettingsStore> store = findSettingsStore(m_page);
    if (!store || global == store->isGlobalRouteMode()) co_return;
    QPointer<TlxProvider> tlx = findTlxProvider(m_page);
    const bool wasStarted = tlx && tlx->status() == TunnelStatus::started;
    write([this] { m_routeChangeInProgress = true; });
    try {
        auto storing = store->setGlobalRouteMode(global);
        co_await storing;
        if (!guard || !isShown()) co_return;
        if (wasStarted && tlx) {
            // The host may not switch outbounds; the next connect takes the new configuration anyway.
            auto switching = tlx->applyRouteMode(global);
            co_await switching;
            if (!guard || !isShown()) co_return;
        }
        auto applying = applyZoneConfig({.freshConfig = true, .useStoredZone = true, .restartIfStarted = false});
        co_await applying;
        if (!guard || !isShown()) co_return;
        write([this] { m_routeChangeInProgress = false; });
    } catch (...) {
        // The flag is cleared before the error goes on to the caller; otherwise the page would
        // keep showing a change in progress.
        if (guard) write([this] { m_routeChangeInProgress = false; });
        throw;
    }
}

QCoro::Task<> ConnectFlow::openZoneSheet(QWidget* rawContext) {
    QPointer guard(this);
    const QPointer<QWidget> context(rawContext);
    if (QPointer<ApiProvider> api = findApiProvider(m_page)) {
        // With no servers held yet the sheet waits for the list; otherwise it opens at once while
        // the list is reloaded behind it.
        if (api->servers().empty()) {
            auto loading = api->loadServers();
            co_await loading;
        } else {
            detach(api->loadServers(), "loadServers");
        }
    }
    if (!guard || !isMounted(context)) co_return;
    const AppLocalizations* texts = catalogueOf(context);
    if (!texts) co_return;
    auto* picker = ZonePicker::create(
        [flow = QPointer(this)](ZoneConfigOptions options) { return applyZoneVia(flow, std::move(options)); });
    auto sheet = showAppBottomSheet(context, texts->selectServerLocation(), ui::Icon::material(u"dns"), picker,
                                    closeSheetAction(texts->close()));
    co_await sheet;
}

}  // namespace qm
