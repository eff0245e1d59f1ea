/*
 * Builds the table that turns a location path into a page and decides who may open it.
 * appRouterConfig lists the full-window routes and then a shell route whose three pages share one
 * NavigationShell frame. The same config carries routeGuard, which asks isPublicPath before it
 * looks for a sign-in. Pages come from builder functions, so no screen is constructed until a
 * builder is called. A path added to the table needs a sign-in unless isPublicPath lists it too.
 */
#include "app/shell/app_router.h"

#include "app/account/account_screen.h"
#include "app/account/devices_screen.h"
#include "app/account/login_screen.h"
#include "app/account/profile_screen.h"
#include "app/account/register_screen.h"
#include "app/commerce/orders_screen.h"
#include "app/commerce/shop_screen.h"
#include "app/commerce/wallet_screen.h"
#include "app/community/notices_page.h"
#include "app/community/referral_screen.h"
#include "app/community/support_tickets_screen.h"
#include "app/connection/screens/dashboard.h"
#include "app/connection/screens/landing_screen.h"
#include "app/service/api_provider.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/root_navigator_key.h"
#include "app/shell/navigation_shell.h"

namespace qm {
namespace {

const QString kLogin = QStringLiteral("/login");

// Screen must have a default constructor; the new page is handed to whoever calls the builder.
template <class Screen>
std::function<ui::Page*(const ui::RouteState&)> plain() {
    return [](const ui::RouteState&) -> ui::Page* { return new Screen; };
}

ui::Route pageRoute(const char* path, const char* name, std::function<ui::Page*(const ui::RouteState&)> build,
                    ui::PageTransition transition) {
    return ui::Route{QString::fromLatin1(path), QString::fromLatin1(name), std::move(build), transition, {}};
}

}  // namespace

// The whole string has to match, so "/shop" is public while "/shop/1" is not.
bool isPublicPath(const QString& path) {
    static const QStringList kPublic{QStringLiteral("/"),          QStringLiteral("/login"), QStringLiteral("/register"),
                                     QStringLiteral("/about"),     QStringLiteral("/dashboard"),
                                     QStringLiteral("/shop"),      QStringLiteral("/profile")};
    return kPublic.contains(path);
}

// The public test comes first so that "/login" itself passes; without it, a visitor sent there
// would be blocked and sent there again. When no provider is found from the context, the visitor
// counts as signed out.
ui::GuardResult routeGuard(QWidget* context, const ui::RouteState&, const ui::RouteState& target, ui::Router&) {
    if (isPublicPath(target.path)) return ui::GuardResult::allow();
    const ApiProvider* api = findApiProvider(context);
    if (api && api->isAuthenticated()) return ui::GuardResult::allow();
    return ui::GuardResult::block([](ui::Router& router) { router.go(kLogin); });
}

ui::RouterConfig appRouterConfig() {
    const auto fade = ui::PageTransition::fade();
    const auto slide = ui::PageTransition::slide();
    const auto none = ui::PageTransition::none();
    ui::RouterConfig config;
    config.navigatorKey = &rootNavigatorKey;
    config.redirectLimit = 5;
    config.guard = &routeGuard;
    config.routes.push_back(pageRoute("/", "landing", plain<LandingScreen>(), fade));
    // This route has no builder, since its last field sends the location on to "/dashboard".
    config.routes.push_back(
        ui::Route{QStringLiteral("/about"), QStringLiteral("about"), {}, none, QStringLiteral("/dashboard")});
    config.routes.push_back(pageRoute("/login", "login", plain<LoginScreen>(), fade));
    // Only the exact value counts: "/register?from=purchase" passes true, while a missing or
    // different value passes false.
    config.routes.push_back(pageRoute("/register", "register", [](const ui::RouteState& state) -> ui::Page* {
        return new RegisterScreen(state.queryParameter(QStringLiteral("from")) == QLatin1String("purchase"));
    }, fade));
    config.routes.push_back(pageRoute("/wallet", "wallet", plain<WalletScreen>(), slide));
    config.routes.push_back(pageRoute("/order", "order", plain<OrdersScreen>(), slide));
    config.routes.push_back(pageRoute("/device", "device", plain<DevicesScreen>(), slide));
    config.routes.push_back(pageRoute("/referral", "referral", plain<ReferralScreen>(), slide));
    config.routes.push_back(pageRoute("/notices", "notices", plain<NoticesPage>(), slide));
    config.routes.push_back(pageRoute("/support", "support", plain<SupportTicketsScreen>(), slide));
    config.routes.push_back(pageRoute("/user", "user", plain<AccountScreen>(), slide));
    // The three paths below are the ones shellTabs() navigates to, so a path renamed here has to
    // be renamed there, in currentTabIndex and in isPublicPath.
    ui::ShellRoute shell;
    shell.buildFrame = [](ui::TabStack* tabs) -> QWidget* { return new NavigationShell(tabs); };
    shell.routes.push_back(pageRoute("/dashboard", "dashboard", plain<Dashboard>(), none));
    shell.routes.push_back(pageRoute("/shop", "shop", plain<ShopScreen>(), none));
    // The flag is true only for the text "true"; "1" or an absent parameter gives false.
    shell.routes.push_back(pageRoute("/profile", "profile", [](const ui::RouteState& state) -> ui::Page* {
        return new ProfileScreen(state.queryParameter(QStringLiteral("showLoginGuide")) == QLatin1String("true"));
    }, none));
    config.routes.push_back(std::move(shell));
    return config;
}

}  // namespace qm
