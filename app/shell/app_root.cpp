/*
 * Builds the top widget of the app and ties its parts together. The constructor provides the
 * settings store and the providers, applies theme and language, then starts the router; later
 * changes to the settings or the platform brightness run applySettings again. Lookups start from
 * m_scope, the child widget that holds the pages. A session notice travels from the global hook
 * through scheduleSessionNoticeCheck to showSessionNotice, whose answers lead to signOut. Shared
 * instances such as NodeSelection are attached to this root's objects, and the destructor has to
 * detach them again.
 */
#include "app/shell/app_root.h"

#include "app/commerce/apple_iap.h"
#include "app/commerce/plan_cards.h"
#include "app/commerce/store_purchase_ledger.h"
#include "app/commerce/store_purchases.h"
#include "app/connection/config_helper.h"
#include "app/connection/core_channel_client.h"
#include "app/connection/network_watcher.h"
#include "app/connection/node_selection.h"
#include "app/connection/rule_set_helper.h"
#include "app/connection/tlx_provider.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/key_value_store.h"
#include "app/service/settings_store.h"
#include "app/shell/app_locales.h"
#include "app/shell/app_router.h"
#include "app/kit/active_theme.h"
#include "app/kit/currency_display.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/root_navigator_key.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/shell/session_notice_dialog.h"
#include "app/shell/shell_screen_links.h"
#include "app/shell/tlx_tunnel_control.h"
#include "app/shell/window_title_updater.h"
#include "common/async.h"
#include "common/log.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/platform_brightness.h"
#include "platform/toolkit/ui/router.h"

#include <QBoxLayout>
#include <QPointer>
#include <QTimer>

namespace qm {
namespace {

ui::ThemeMode toolkitThemeMode(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::light: return ui::ThemeMode::light;
    case ThemeMode::dark: return ui::ThemeMode::dark;
    case ThemeMode::system: break;
    }
    return ui::ThemeMode::system;
}

}  // namespace

// One hook for the process: a root sets it and the destructor empties it, so it has to be tested
// before each call.
std::function<void()> sessionNoticeHook;

AppRoot::AppRoot(Services services, QWidget* parent)
    : QWidget(parent),
      m_services(services),
      m_ruleSets(std::make_unique<RuleSetHelper>(
          [client = &services.coreChannelClient] { return client->getRuleSetDirCached(); }, &services.preferences,
          ui::assetPath(QStringLiteral("assets/rules")))),
      m_localization(new LocalizationScope(this)),
      m_scope(new QWidget(this)) {
    setObjectName(QStringLiteral("app-root"));
    // A root that goes away must not be called by a late unauthorised answer.
    sessionNoticeHook = [root = QPointer(this)] {
        if (root) root->scheduleSessionNoticeCheck();
    };

    // createApiProvider looks up the settings store and the TLX provider, so both have to be
    // provided by the time it runs.
    ui::provide<SettingsStore>(this, [this] { return new SettingsStore(m_services.preferences, m_services.transport, m_services.apiService.secretStore()); });
    ui::provide<TlxProvider>(this, [this] {
        TlxProviderServices tlxServices{&showErrorMessage, m_ruleSets->savedRefresh()};
        return new TlxProvider(m_services.coreChannelClient, std::move(tlxServices));
    });
    ui::provide<ApiProvider>(this, [this] { return static_cast<ApiProvider*>(createApiProvider()); });
    ui::provide<ConfigHelper>(this, [this] {
        return new ConfigHelper(*m_ruleSets, &m_services.preferences, [](QString config, std::optional<QString> zone) {
            return NodeSelection::instance().reorderForConnect(std::move(config), std::move(zone));
        });
    });
    ui::provide<ScreenLinks>(this, [] { return new ScreenLinks(shellScreenLinks()); });

    connect(findSettingsStore(m_scope), &SettingsStore::changed, this, [this] { applySettings(); });
    connect(&ui::PlatformBrightness::instance(), &ui::PlatformBrightness::changed, this, [this] { applySettings(); });
    // The signals report only later changes, so the first state is applied by hand, before the
    // router starts.
    applySettings();

    m_router = new ui::Router(appRouterConfig());
    m_titleUpdater = new WindowTitleUpdater(m_router, m_services.messenger, m_scope);
    auto* scopeLayout = new QVBoxLayout(m_scope);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->addWidget(m_titleUpdater);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scope);
    // Installed before the router starts, so that the overlay is in place for the first page.
    ui::OverlayHost::install(this);
    m_router->start();
}

// The body runs before the members are destroyed and before QWidget deletes its children, so
// m_scope can still be used for the lookup.
AppRoot::~AppRoot() {
    // Pages close while the widget tears its children down; a setting one writes then must
    // not reach this half-destroyed root.
    disconnect(findSettingsStore(m_scope), nullptr, this, nullptr);
    // A root being torn down is no longer an AppRoot to the hook's guarded pointer.
    sessionNoticeHook = nullptr;
    // The store purchases follow this root's provider over its transport: neither outlives it.
    StorePurchases::install(nullptr);
    // Node selection and the network watcher outlive the root but read its provider, settings
    // and tunnel provider.
    NodeSelection::instance().detach();
    NetworkWatcher::instance().detach();
}

QObject* AppRoot::createApiProvider() {
    auto* api = new ApiProvider(m_services.apiService, m_services.transport);
    auto* tlx = findTlxProvider(m_scope);
    api->attachSettings(findSettingsStore(m_scope));
    // The root owns the tunnel control; the provider gets a bare pointer to it.
    m_tunnelControl = std::make_unique<TlxTunnelControl>(tlx);
    api->setTlx(m_tunnelControl.get());
    // A context that is not a widget reaches showErrorMessage as null, since the cast fails.
    api->setErrorPresenter([](QObject* context, const QString& text) {
        showErrorMessage(qobject_cast<QWidget*>(context), text);
    });
    attachNodeSelection(NodeSelection::instance(), *api, *findSettingsStore(m_scope), m_services.coreChannelClient, *tlx);
    attachNetworkWatcher(NetworkWatcher::instance(), *tlx);
    auto purchases = std::make_unique<StorePurchases>(std::make_unique<AppleIAP>(m_services.messenger, [] { return isStoreBuild(); }),
                                                      m_services.transport, StorePurchaseLedger::shared());
    // Has to come before install(), which takes over the ownership and leaves this pointer null.
    purchases->follow(*api);
    StorePurchases::install(std::move(purchases));
    return api;
}

// Recomputes theme, language and currency on each call, whatever changed, so it can be repeated
// freely once the settings store is provided.
void AppRoot::applySettings() {
    const SettingsStore& settings = *findSettingsStore(m_scope);
    const ui::Brightness brightness =
        ui::resolveBrightness(toolkitThemeMode(settings.themeMode()), ui::PlatformBrightness::instance().brightness());
    ActiveTheme::instance().setTheme(brightness == ui::Brightness::dark ? darkTheme() : lightTheme());
    const auto& chosen = settings.locale();
    const std::optional<AppLocale> chosenLocale =
        chosen ? std::optional(parseLocaleTag(localeTagOf(*chosen))) : std::nullopt;
    m_localization->setLocale(appLocaleFor(chosenLocale, systemPreferredLocales()));
    // Comes last because it needs the catalogue of the language just set.
    refreshCurrencyDisplay(m_localization->catalogue());
}

void AppRoot::scheduleSessionNoticeCheck() {
    if (m_noticeShowing) return;
    // Set when the check is queued, not when the dialog opens: three unauthorised answers in a row
    // give one dialog.
    m_noticeShowing = true;
    // Runs on a later turn of the event loop and is dropped if the root is destroyed first.
    QTimer::singleShot(0, this, &AppRoot::showSessionNotice);
}

void AppRoot::showSessionNotice() {
    QWidget* context = rootNavigatorKey.currentContext();
    if (!context) {
        // Without this reset, a notice that found no context would block all later ones.
        m_noticeShowing = false;
        return;
    }
    const SettingsStore* settings = findSettingsStore(context);
    // Staying is offered only with a stored configuration; without a settings store, or with an
    // empty configuration, the dialog gets no stay action.
    const bool offer = settings && !settings->encodedConfig().value_or(QString()).isEmpty();
    Logger(QStringLiteral("[App] ")).info(QStringLiteral("session notice shown"));
    // The dialog may close while the root is being torn down, when a QPointer still points
    // at what is by then only a QWidget; the root's own token has ended by that time.
    auto dismissed = [root = this, life = m_life.weak()] {
        if (life) root->m_noticeShowing = false;
    };
    auto stay = [root = this, life = m_life.weak()] {
        if (life) detach(root->signOut(false), "signOutAndStay");
    };
    auto goToLogin = [root = this, life = m_life.weak()] {
        if (life) detach(root->signOut(true), "signOutAndGoToLogin");
    };
    detach(openSessionNoticeDialog(context, offer, offer ? std::function<void()>(stay) : nullptr, goToLogin, dismissed),
           "sessionNotice");
}

QCoro::Task<> AppRoot::signOut(bool goToLogin) {
    QPointer guard(this);
    // Without a provider the logout is skipped, yet the rest still runs.
    if (QPointer<ApiProvider> api = findApiProvider(m_scope)) co_await api->logout(true);
    // The root may have been destroyed while the logout was awaited; its members must not be
    // touched then.
    if (!guard) co_return;
    m_noticeShowing = false;
    if (goToLogin) m_router->go(QStringLiteral("/login"));
}

}  // namespace qm
