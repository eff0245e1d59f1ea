/*
 * Puts the provider's data on the shop page and turns page events into reloads. shown() attaches
 * the observers and the data source and then calls build(), which creates the sections from
 * scratch; after that redraw() only hands them new models. When to reload is decided by the state
 * object, which asks for a redraw through a signal, while a change in the provider redraws
 * directly. m_data has to be set before build(), which otherwise puts up a spinner and no
 * sections.
 */
#include "app/commerce/shop_screen.h"

#include "app/commerce/bonus_actions.h"
#include "app/commerce/bonus_list.h"
#include "app/commerce/membership_section.h"
#include "app/commerce/plan_cards.h"
#include "app/commerce/plan_grid.h"
#include "app/commerce/plan_purchase.h"
#include "app/commerce/product_card.h"
#include "app/commerce/provider_shop_data.h"
#include "app/commerce/shop_screen_state.h"
#include "app/commerce/shop_section_states.h"
#include "app/commerce/store_purchases.h"
#include "app/community/share_completed_flag.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/model_json.h"
#include "app/kit/adaptive_frame.h"
#include "app/kit/brand_header.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/column_frame.h"
#include "app/kit/expandable_section_card.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/page_scaffold.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/screen_links.h"
#include "app/kit/responsive_metrics.h"
#include "common/async.h"
#include "platform/toolkit/ui/router.h"

#include <QEvent>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kGap = 16;
constexpr int kPlansShare = 8;
constexpr int kBonusesShare = 3;
constexpr double kSideBySideFrom = 1120;

// The share-for-bonus sheet raises the flag after a share that counts; the shop takes it down.
bool takeShareCompletedFlag() { return std::exchange(shareCompletedFlag, false); }

}  // namespace

// The state gets a lookup rather than a pointer because m_data is filled only in shown(); each
// call reads the current value, which is null until then.
ShopScreen::ShopScreen(bool directBuild, QWidget* parent)
    : ui::Page(parent),
      m_directBuild(directBuild),
      m_state(new ShopScreenState([this]() -> ShopData* { return m_data.get(); }, this)) {
    setObjectName(QStringLiteral("shop-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(m_state, &ShopScreenState::redrawRequested, this, [this] { redraw(); });
}

ShopScreen::~ShopScreen() { stopObserving(); }

void ShopScreen::shown() {
    m_observing = ui::addLifecycleObserver(this);
    // Takes over the real state, so that the first transition is compared with it and not with the
    // default `resumed`.
    if (auto* lifecycle = ui::AppLifecycle::instance()) m_lifecycle = lifecycle->state();
    if (ui::Router* router = ui::Router::of(this)) {
        connect(router, &ui::Router::locationChanged, this,
                [this](const ui::RouteState& state) { m_state->onShopLocationChange(state.location); });
    }
    if (ApiProvider* provider = findApiProvider(this)) {
        m_data = std::make_unique<ProviderShopData>(*provider);
        connect(provider, &ApiProvider::changed, this, [this] {
            if (isStillShown()) redraw();
        });
    }
    // A store purchase whose crediting was interrupted is sent again whenever the shop opens.
    resendStorePurchases(this);
    build();
}

// Neither load is awaited, so the resume and location handlers start to act while both may still
// be running. Until markInitialised() those handlers return at once, which leaves the first
// refresh to this method.
void ShopScreen::afterFirstFrame() {
    detach(m_state->refreshShopData(), "shop first refresh");
    if (ApiProvider* provider = findApiProvider(this)) {
        QPointer guard(this);
        // The pointers are parameters, not captures: a coroutine copies its parameters into its
        // own frame, while the captures would die with this temporary lambda at the first
        // suspension. Both can turn null while the rule loads, hence the checks on each side of
        // the wait.
        detach([](QPointer<ShopScreen> page, QPointer<ApiProvider> api) -> QCoro::Task<> {
            if (!api) co_return;
            co_await api->loadPublicRule();
            if (page && page->isStillShown()) page->redraw();
        }(guard, provider), "public rule");
    }
    m_state->markInitialised();
}

void ShopScreen::closed() {
    // Marked first, so that a reload still under way finds the page closed and emits no redraw.
    m_state->markClosed();
    stopObserving();
}

// Runs from closed() and again from the destructor, which also covers a page destroyed without
// being closed; the flag makes the second call do nothing.
void ShopScreen::stopObserving() {
    if (m_observing) ui::removeLifecycleObserver(this);
    m_observing = false;
}

// Going hidden, inactive, resumed counts as coming back twice: once for leaving hidden and once
// for reaching resumed. The share flag is taken down by the first of these, so that one reloads
// the bonuses and the second makes the ordinary check for stale data. Other transitions leave the
// flag raised for the next return.
void ShopScreen::lifecycleStateChanged(ui::LifecycleState state) {
    const ui::LifecycleState before = std::exchange(m_lifecycle, state);
    // Back in front, or visible again after being hidden.
    const bool back = state == ui::LifecycleState::resumed ||
                      (before == ui::LifecycleState::hidden && state != ui::LifecycleState::hidden);
    if (back) m_state->refreshShopOnResume(takeShareCompletedFlag());
}

// The page can be deleted while the reload runs, so no member is touched after the wait until the
// guard has been checked.
QCoro::Task<> ShopScreen::refreshShopNow() {
    QPointer guard(this);
    auto refreshing = m_state->refreshShopNow();
    co_await std::move(refreshing);
    if (guard && isStillShown()) redraw();
}

void ShopScreen::changeEvent(QEvent* event) {
    ui::Page::changeEvent(event);
    // From the event loop: the price prefixes of the new language are set after the scope
    // has told its widgets.
    if (event->type() == QEvent::LanguageChange && m_content) m_rebuild.request();
}

// Starts the page over, when it is first shown and after a language change. The section pointers
// are cleared before the early return, so while the spinner stands redraw() finds no m_membership
// and stops.
void ShopScreen::build() {
    delete m_content;
    m_content = nullptr;
    m_membership.reset();
    m_plans = m_bonuses = nullptr;
    m_bonusList.reset();
    m_shownPlans.reset();
    updateResponsiveMetrics(this);
    const AppLocalizations* texts = catalogueOf(this);
    if (!m_data || !texts) {
        m_content = new BrandedPageBackground(new LoadingSpinner);
        layout()->addWidget(m_content);
        return;
    }

    auto* header = new BrandHeader(texts->shop(), {.bell = linkedNoticeBell(this),
                                                   .refreshKey = QStringLiteral("shop-refresh"),
                                                   .refreshTooltip = texts->refresh(),
                                                   .onRefresh = [this] { detach(refreshShopNow(), "shop refresh button"); }});

    QPointer<QWidget> page(this);
    m_membership = std::make_unique<MembershipSection>(MembershipSection::Actions{
        .renew = [this] { renewMembershipAction(this, isStoreBuild()); },
        .upgrade = [this] { upgradeTrialAction(this, isStoreBuild()); },
        .signIn = [this] {
            if (ui::Router* router = ui::Router::of(this)) detach(router->push(QStringLiteral("/login")), "sign in from shop");
        },
    });
    // The expansion is read from m_state, which outlives the rebuild, so a language change keeps
    // both sections open or closed as the user left them.
    m_plans = new ExpandableSectionCard({.title = texts->oneTimePayment(), .isExpanded = m_state->plansExpanded(),
                                         .onToggle = [this] { m_state->togglePlans(); }, .heading = ExpandableSectionCard::Heading::flat});
    m_plans->setObjectName(QStringLiteral("shop-plans-section"));
    m_bonuses = new ExpandableSectionCard({.title = texts->bonus(), .isExpanded = m_state->bonusesExpanded(),
                                           .onToggle = [this] { m_state->toggleBonuses(); }, .heading = ExpandableSectionCard::Heading::flat});
    m_bonuses->setObjectName(QStringLiteral("shop-bonus-section"));
    m_bonusList = std::make_unique<BonusList>([this](const Json& bonus, bool signedIn) {
        if (signedIn) onBonusCardTap(this, bonus);
        else onSignedOutBonusTap(this, model::anyText(bonus, "name"));
    });
    m_bonuses->setBody(m_bonusList->widget());
    m_sections = new AdaptiveFrame(m_plans, m_bonuses, kPlansShare, kBonusesShare, kSideBySideFrom);
    m_sections->setObjectName(QStringLiteral("shop-sections"));

    auto* body = new ColumnFrame({m_membership->widget(), m_sections}, kGap);
    // The page is tracked as a plain QWidget and cast back at the moment of the pull, which gives
    // null once it is gone. The captured pointer is read only before the wait; nothing after it
    // uses a capture.
    auto* scaffold = new PageScaffold(new ColumnFrame({header, body}, kGap), [page]() -> QCoro::Task<> {
        if (auto* shop = qobject_cast<ShopScreen*>(page.data())) {
            auto refreshing = shop->refreshShopNow();
            co_await std::move(refreshing);
        }
    });
    m_content = scaffold;
    layout()->addWidget(m_content);
    // Forced, because the sections are new and must be filled even when the provider's data has
    // not changed.
    redraw(true);
}

void ShopScreen::redraw(bool force) {
    const AppLocalizations* texts = catalogueOf(this);
    ApiProvider* provider = findApiProvider(this);
    // m_membership is set only by a full build(), so testing it stands for m_plans, m_bonuses and
    // m_bonusList as well.
    if (!texts || !provider || !m_membership) return;
    const bool signedIn = provider->isAuthenticated();
    m_membership->setModel({signedIn, provider->isLoadingMembership(), provider->membership()}, *texts, force);
    showPlans(force);
    m_bonusList->setModel({provider->isLoadingBonuses(), signedIn, provider->bonuses()}, *texts, force);
    m_plans->setExpanded(m_state->plansExpanded());
    m_bonuses->setExpanded(m_state->bonusesExpanded());
}

// Replacing the body means making every card again, so the inputs are compared with those of the
// last body first. A provider change that only concerns the membership, for example, leaves the
// grid alone. A new input of the cards has to be added to `shown`, or a change in it will not
// appear.
void ShopScreen::showPlans(bool force) {
    const AppLocalizations* texts = catalogueOf(this);
    ApiProvider* provider = findApiProvider(this);
    const Json shown = {{"loading", provider->isLoading()},
                        {"products", provider->products()},
                        {"prices", provider->displayPriceTable()}};
    if (!force && m_shownPlans == shown) return;
    m_shownPlans = shown;
    // Loading is tested before the products, so a reload replaces the grid with the ring even
    // while the old products are still held.
    if (provider->isLoading()) {
        m_plans->setBody(shopLoadingBox());
        return;
    }
    if (provider->products().empty()) {
        m_plans->setBody(shopEmptyBox(texts->noProductsAvailable()));
        return;
    }
    QList<QWidget*> cards;
    for (const Json& card : buildPlanCards(provider->products())) {
        const Json product = shopProductFor(card, provider->displayPriceTable(), m_directBuild);
        // The product is captured by value, since the loop variable is gone by the time the card
        // is tapped; the tap acts on the product as the card shows it.
        cards << productCard(product, *texts, [this, product] { onProductCardTap(this, product, isStoreBuild()); });
    }
    m_plans->setBody(new PlanGrid(cards));
}

}  // namespace qm
