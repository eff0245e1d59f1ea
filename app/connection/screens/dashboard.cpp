/*
 * Builds the home page's widgets and keeps them in step with its providers. build() creates the
 * tree when the page is shown and again on a language change; provider signals then lead to the
 * rebuild methods, which push new values into the existing widgets. The first frame starts the
 * server probe and the expiry watch, and probe results reach the zone row through
 * m_autoProbeProgress. The probing and refreshing coroutines check that the page still exists
 * after they resume. tearDown() stops timers, watches and probes once, whether closing or
 * destruction comes first.
 */
#include "app/connection/screens/dashboard.h"

#include "app/connection/screens/connect_flow.h"
#include "app/connection/screens/connection_card.h"
#include "app/connection/screens/connection_stage.h"
#include "app/connection/screens/failure_text.h"
#include "app/connection/screens/guest_sign_up_card.h"
#include "app/connection/screens/membership_expiry_watch.h"
#include "app/connection/screens/route_mode_picker.h"
#include "app/connection/screens/service_log_panel.h"
#include "app/connection/screens/tunnel_reading.h"
#include "app/connection/screens/wait_dialog.h"
#include "app/connection/screens/zone_groups.h"
#include "app/connection/screens/zone_row.h"
#include "app/connection/server_probe.h"
#include "app/connection/tlx_provider.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/country_names.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/kit/brand_header.h"
#include "app/kit/column_frame.h"
#include "app/kit/header_card.h"
#include "app/kit/page_scaffold.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/screen_links.h"
#include "app/kit/responsive_metrics.h"
#include "common/async.h"
#include "common/build_settings.h"
#include "common/log.h"
#include "common/startup_trace.h"
#include "platform/toolkit/ui/media_data.h"

#include <QEvent>
#include <QVBoxLayout>

namespace qm {
namespace {

// Anything but a JSON array becomes an empty list, which loadAndProbeServers() treats as nothing
// to probe.
std::vector<Json> asList(const Json& servers) {
    std::vector<Json> list;
    if (servers.is_array()) list.assign(servers.begin(), servers.end());
    return list;
}

// Takes the task by value, so this coroutine's own frame keeps the probing alive until it ends.
QCoro::Task<> markWhenProbed(QCoro::Task<> probing) {
    co_await probing;
    markStartup(QStringLiteral("dashboard servers probed"));
}

// A free coroutine with a QPointer lets the scaffold keep its refresh callback without holding the
// page; a refresh asked for after the page is gone ends at once.
QCoro::Task<> refreshVia(QPointer<Dashboard> page) {
    if (!page) co_return;
    auto refreshing = page->refreshDashboard();
    co_await refreshing;
}

}  // namespace

Dashboard::Dashboard()
    : m_flow(new ConnectFlow(this)),
      m_wait(new WaitDialogWatch(this, [this] { return m_flow->connecting(); })),
      m_expiry(new MembershipExpiryWatch(this)),
      m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("dashboard-screen"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The flow's state feeds the routing control, the card and the waiting dialog, so one signal
    // refreshes the page first and the dialog after it.
    connect(m_flow, &ConnectFlow::changed, this, [this] {
        rebuildPage();
        updateWaitDialog();
    });
}

Dashboard::~Dashboard() { tearDown(); }

void Dashboard::shown() {
    markStartup(QStringLiteral("dashboard shown"));
    build();
    if (auto* settings = findSettingsStore(this)) connect(settings, &SettingsStore::changed, this, &Dashboard::rebuildPage);
    if (auto* tlx = findTlxProvider(this)) connect(tlx, &TlxProvider::changed, this, &Dashboard::rebuildConnection);
    if (auto* api = findApiProvider(this)) connect(api, &ApiProvider::changed, this, &Dashboard::rebuildAccount);
}

void Dashboard::afterFirstFrame() {
    markStartup(QStringLiteral("dashboard first frame"));
    // Detached, so the remaining set-up below doesn't wait for the server list.
    detach(loadAndProbeServers(false), "loadAndProbeServers");
    attachTlxProvider();
    m_observingLifecycle = ui::addLifecycleObserver(this);
    attachApiProvider();
}

void Dashboard::closed() { tearDown(); }

void Dashboard::tearDown() {
    // Both closed() and the destructor come here; the exchange lets the first call do the work and
    // makes the second return.
    if (std::exchange(m_tornDown, true)) return;
    m_flow->cancelTimers();
    m_wait->cancel();
    m_wait->detach();
    m_expiry->stop();
    if (m_apiProvider) disconnect(m_apiProvider, &ApiProvider::changed, this, &Dashboard::checkMembershipExpiry);
    m_apiProvider = nullptr;
    // The token is shared with the running probes, which can outlast this call.
    if (m_probeGroup) m_probeGroup->cancel();
    if (m_observingLifecycle) ui::removeLifecycleObserver(this);
}

void Dashboard::attachTlxProvider() {
    if (!isStillShown()) return;
    m_tlxProvider = findTlxProvider(this);
    if (m_tlxProvider) m_wait->attach(m_tlxProvider);
}

void Dashboard::attachApiProvider() {
    if (!isStillShown()) return;
    m_apiProvider = findApiProvider(this);
    if (m_apiProvider) connect(m_apiProvider, &ApiProvider::changed, this, &Dashboard::checkMembershipExpiry);
    m_expiry->start();
}

void Dashboard::updateWaitDialog() { m_wait->updateWaitDialog(); }

void Dashboard::checkMembershipExpiry() { m_expiry->checkMembershipExpiry(); }

void Dashboard::lifecycleStateChanged(ui::LifecycleState state) {
    // Membership may have run out while the app was in the background, so a resume checks it at
    // once.
    if (state == ui::LifecycleState::resumed) checkMembershipExpiry();
}

QString Dashboard::title() const {
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts) return {};
    return ui::mediaDataOf(this).size.width() >= kTitleFrom ? texts->dashboard() : texts->appName();
}

void Dashboard::build() {
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts) return;
    updateResponsiveMetrics(this);
    // The members that point into the old tree are all assigned again below, before rebuildPage()
    // uses them. m_expandedSection isn't reset, so an open log stays open across a language
    // change.
    delete m_content;
    TlxProvider* tlx = findTlxProvider(this);
    ApiProvider* api = findApiProvider(this);

    m_headerSlot = new QWidget;
    m_headerSlot->setLayout(new QVBoxLayout);
    m_headerSlot->layout()->setContentsMargins(0, 0, 0, 0);
    // Without this, rebuildHeader() would find the title unchanged and leave the new, empty slot
    // without a header.
    m_shownTitle.clear();

    // Without the tunnel provider or the app state, empty widgets hold their places.
    QWidget* card = nullptr;
    QWidget* summary = nullptr;
    m_card = nullptr;
    m_summary.reset();
    if (tlx) {
        // The card starts with the bare status; rebuildPage() at the end of this method supplies
        // the texts and the press handler.
        card = m_card = new ConnectionCard(ConnectionCardInputs{tlx->status()});
        m_summary = StatusSummary::make();
        summary = m_summary->view;
    } else {
        card = new QWidget;
        summary = new QWidget;
    }
    QWidget* zoneRow = nullptr;
    QWidget* usage = nullptr;
    m_zoneRow = nullptr;
    m_usage.reset();
    if (api) {
        // The handler reads m_zoneRow when it is pressed, so it finds the current row and not one
        // captured during construction.
        m_zoneRow = new ZoneRow([this] {
            if (m_zoneRow) detach(m_flow->openZoneSheet(m_zoneRow->view()), "openZoneSheet");
        });
        zoneRow = m_zoneRow->view();
        m_usage = UsageLine::make();
        usage = m_usage->view;
    } else {
        zoneRow = new QWidget;
        usage = new QWidget;
    }
    m_routeMode = RouteModeControl::make([this] {
        // The picker may report its choice after the page has gone, so its callback holds the flow
        // through a QPointer.
        RouteModePicker::open(this, [flow = QPointer(m_flow)](bool global) {
            if (flow) detach(flow->changeRouteMode(global), "changeRouteMode");
        });
    });
    auto* stage = new ConnectionStage(card, summary, zoneRow, m_routeMode.view, usage);
    m_guestCard = new GuestSignUpCard(texts->guestAccountNotice(), texts->createAccountNow());
    m_logsHeading = new HeaderCard(texts->logs());
    m_logPanel = new ServiceLogPanel(tlx, *texts, m_expandedSection == QLatin1String("logs"));
    connect(m_logPanel, &ServiceLogPanel::expandedChanged, this, [this](bool expanded) {
        m_expandedSection = expanded ? std::optional(QStringLiteral("logs")) : std::nullopt;
    });

    auto* column = new ColumnFrame({m_headerSlot, stage, m_guestCard, m_logsHeading, m_logPanel}, 16);
    m_content = new PageScaffold(column, [page = QPointer(this)] { return refreshVia(page); });
    m_layout->addWidget(m_content);
    rebuildPage();
}

void Dashboard::rebuildHeader() {
    if (!m_headerSlot) return;
    const QString text = title();
    // This runs on every resize, but the header is replaced only when its text changes, as when
    // the width crosses kTitleFrom.
    if (text == m_shownTitle) return;
    m_shownTitle = text;
    const AppLocalizations* texts = catalogueOf(this);
    while (QLayoutItem* item = m_headerSlot->layout()->takeAt(0)) {
        // takeAt() hands over the item but not its widget, so both are deleted here.
        delete item->widget();
        delete item;
    }
    m_headerSlot->layout()->addWidget(new BrandHeader(text, {.bell = linkedNoticeBell(this),
                                                             .refreshKey = QStringLiteral("dashboard-refresh"),
                                                             .refreshTooltip = texts ? texts->refresh() : QString(),
                                                             .onRefresh = [this] { detach(refreshDashboard(), "refreshDashboard"); }}));
}

void Dashboard::rebuildPage() {
    const AppLocalizations* texts = catalogueOf(this);
    if (!texts || !m_content) return;
    const SettingsStore* settings = findSettingsStore(this);
    const ApiProvider* api = findApiProvider(this);
    // Without a settings store the control shows smart routing, and the log stays hidden further
    // down.
    m_routeMode.setInputs({.global = settings && settings->isGlobalRouteMode(),
                           .busy = m_flow->routeChangeInProgress(),
                           .smartLabel = texts->smartRouting(),
                           .globalLabel = texts->globalRouting(),
                           .title = texts->routingMode()});
    const bool logs = settings && settings->showServiceLogs();
    m_logsHeading->setVisible(logs);
    m_logPanel->setVisible(logs);
    m_guestCard->setVisible(api && api->isGuest());
    rebuildHeader();
    rebuildConnection();
    rebuildAccount();
}

void Dashboard::rebuildConnection() {
    const AppLocalizations* texts = catalogueOf(this);
    TlxProvider* tlx = findTlxProvider(this);
    if (!texts || !tlx || !m_card || !m_summary) return;
    const TunnelReading reading{tlx->status(), tlx->isBusy(), tlx->isIdle(), m_flow->connecting(), tlx->statusText(this),
                                tlx->actionText(this)};
    // Stored in the same pass as the card's inputs, so onCardPressed() judges a press by what the
    // card displays and not by a newer provider status.
    m_cardStatus = tlx->status();
    m_card->setInputs(connectionCardInputs(reading, texts->connecting(), [this] { onCardPressed(); }));
    m_summary->setContent(texts->status(), statusSummaryState(reading, texts->connecting(), texts->disconnecting()),
                          reading.actionText);
}

void Dashboard::onCardPressed() {
    if (!m_card) return;
    detach(m_flow->onConnectPressed(m_card, m_cardStatus == TunnelStatus::started), "onConnectPressed");
}

void Dashboard::rebuildAccount() {
    const AppLocalizations* texts = catalogueOf(this);
    const ApiProvider* api = findApiProvider(this);
    if (!texts || !api || !m_zoneRow || !m_usage) return;
    // Probe progress belongs to automatic selection. A chosen zone gets its flag and passes no
    // progress, even while probes are still running.
    if (api->isAutoZone()) {
        m_zoneRow->setContent(texts->server(), texts->smartSelection(), std::nullopt, m_autoProbeProgress);
    } else {
        const QString zone = api->selectedZoneLabel();
        m_zoneRow->setContent(texts->server(), localizedCountryName(zone, texts->localeName()), countryFlag(zone), std::nullopt);
    }
    // The text is empty unless the provider reports a usage warning.
    const QString usage = api->usageWarning() ? texts->monthlyUsageLimitValue(api->usedGigabytes(), api->capGigabytes()) : QString();
    m_usage->setContent(usage, api->isOverQuota(), texts->monthlyUsageLimit());
}

void Dashboard::resizeEvent(QResizeEvent* event) {
    ui::Page::resizeEvent(event);
    if (m_content) updateResponsiveMetrics(this);
    rebuildHeader();
}

void Dashboard::changeEvent(QEvent* event) {
    ui::Page::changeEvent(event);
    // The guest card and the logs heading receive their texts in their constructors, so a new
    // language needs a full build and not just rebuildPage(). A page not yet built waits for
    // shown().
    if (event->type() == QEvent::LanguageChange && m_content) build();
}

QCoro::Task<> Dashboard::loadDashboardServers() {
    QPointer<ApiProvider> api = findApiProvider(this);
    if (!api) co_return;
    auto loading = api->loadServers();
    co_await loading;
}

QCoro::Task<> Dashboard::loadAndProbeServers(bool force) {
    if (m_serversProbed && !force) co_return;
    // Set before the first suspension, so a second unforced call returns while the list is still
    // loading. It stays set if the list turns out empty; refreshDashboard() clears it.
    m_serversProbed = true;
    QPointer guard(this);
    auto loading = loadDashboardServers();
    co_await loading;
    // The guard must be tested first, because isStillShown() is a member call on a page that may
    // be gone.
    if (!guard || !isStillShown()) co_return;
    const ApiProvider* api = findApiProvider(this);
    if (!api) co_return;
    std::vector<Json> servers = asList(api->servers());
    if (servers.empty()) co_return;
    markStartup(QStringLiteral("dashboard servers listed"), QString::number(servers.size()));
    // With 12 servers the row starts at 0 of 12 finished and no best latency. It is shown before
    // the first result comes in.
    m_autoProbeProgress = CountryProbeProgress{.total = int(servers.size())};
    rebuildAccount();
    // Ends the previous round before its token is replaced; afterwards m_probeGroup could no
    // longer reach it.
    if (m_probeGroup) m_probeGroup->cancel();
    m_probeGroup = std::make_shared<CancelToken>();
    auto probing = probeServers(std::move(servers), m_probeGroup, buildSettings().serverDomain,
                                [page = QPointer(this)](const Json&, std::optional<std::int64_t> latencyMs) {
                                    // Results can arrive after the page has closed or after a
                                    // refresh has cleared the progress; the last test keeps the
                                    // dereference below valid.
                                    if (!page || !page->isStillShown() || !page->m_autoProbeProgress) return;
                                    recordServerResult(*page->m_autoProbeProgress, latencyMs);
                                    // Only the latency mark changes; the rest of the row stays as it is.
                                    if (page->m_zoneRow) page->m_zoneRow->setProgress(page->m_autoProbeProgress);
                                });
    // The probes aren't awaited: this coroutine ends once they are started, so a refresh finishes
    // without waiting for slow servers.
    detach(markWhenProbed(std::move(probing)), "dashboard probes");
}

// Reloads servers, configuration and membership in turn, then starts a new probe round. Without an
// api provider it goes straight to the reset.
QCoro::Task<> Dashboard::refreshDashboard() {
    QPointer guard(this);
    if (QPointer<ApiProvider> api = findApiProvider(this)) {
        auto servers = api->loadServers();
        co_await servers;
        // Both the page and the provider can disappear during a wait, so both are tested before
        // the next request.
        if (!guard || !api) co_return;
        auto config = api->refreshConfig();
        co_await config;
        if (!guard || !api) co_return;
        // A failed membership refresh is logged and goes no further, so the page is still rebuilt
        // and the servers are still probed.
        try {
            auto membership = api->refreshMembership();
            co_await membership;
        } catch (...) {
            log::write(log::Level::Info,
                       QStringLiteral("Error refreshing membership status: ") + describeFailure(std::current_exception()));
        }
        if (!guard) co_return;
        if (isStillShown()) rebuildPage();
    }
    // Clearing the progress takes the old latency off the zone row. Late results from the earlier
    // round then find no progress to update until loadAndProbeServers() sets a new one.
    m_autoProbeProgress.reset();
    m_serversProbed = false;
    rebuildAccount();
    auto probing = loadAndProbeServers(true);
    co_await probing;
}

}  // namespace qm
