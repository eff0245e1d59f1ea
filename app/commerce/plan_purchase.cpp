/*
 * Carries a purchase from the tap on a plan to the reloads after payment. A store build goes
 * straight to buyMembership with one period; a direct build first shows PlanCheckoutSheet and
 * takes the quantity from it. buyMembership settles sign-in and guest accounts, then payForPlan
 * opens the payment sheet through the opener it is given and, on success, reloads membership,
 * orders and wallet. The page can go away during a wait, so these steps hold it in a QPointer and
 * check it before they go on.
 */
#include "app/commerce/plan_purchase.h"

#include "app/commerce/guest_account_dialog.h"
#include "app/commerce/page_presence.h"
#include "app/commerce/payment_sheet_slot.h"
#include "app/commerce/plan_cards.h"
#include "app/commerce/plan_checkout_sheet.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/model_json.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/tap_guard.h"
#include "app/kit/glue/tlx_messenger.h"
#include "common/async.h"
#include "common/log.h"
#include "platform/toolkit/ui/modal_sheet.h"
#include "platform/toolkit/ui/router.h"

#include <QPointer>

#include <cmath>

namespace qm {
namespace {

using namespace std::chrono_literals;

const Logger kLog(QStringLiteral("[Shop] "));

constexpr double kCheckoutHeightShare = 0.85;

// A missing key or a value of another kind, such as the number 1 or the text "true", counts as
// false.
bool isTrue(const Json& map, const char* key) {
    const auto value = map.find(key);
    return value != map.end() && value->is_boolean() && value->get<bool>();
}

// Renew and upgrade sell the dearest plan as its card in the shop sells it, at the same price.
std::optional<Json> dearestShopProduct(QWidget* page, bool storeBuild) {
    ApiProvider* provider = findApiProvider(page);
    // Without loaded products there is nothing to sell, and renew and upgrade then open no
    // checkout.
    if (!provider || provider->products().empty()) return std::nullopt;
    const auto dearest = dearestPlanCard(buildPlanCards(provider->products()));
    if (!dearest) return std::nullopt;
    return shopProductFor(*dearest, provider->displayPriceTable(), !storeBuild);
}

void logReloadFailure(const char* what, const std::exception& failure) {
    kLog.warning(QStringLiteral("%1 after purchase failed: %2").arg(QLatin1String(what), QString::fromUtf8(failure.what())));
}

}  // namespace

void onProductCardTap(QWidget* page, const Json& card, bool storeBuild) {
    // The key contains the card's id, so each card is guarded on its own.
    if (!tapGuard(QStringLiteral("product_card_") + model::anyText(card, "id"))) return;
    tapHaptic();
    openPlanCheckout(page, card, storeBuild);
}

void openPlanCheckout(QWidget* page, const Json& card, bool storeBuild) {
    if (storeBuild) {
        detach(buyMembership(page, card, 1), "buy membership");
        return;
    }
    // The callback needs the sheet, which exists only once the constructor taking that callback
    // has returned. So both share a pointer that is filled right after construction, and being a
    // QPointer it reads as null once the sheet is destroyed.
    auto sheetRef = std::make_shared<QPointer<QWidget>>();
    auto* sheet = new PlanCheckoutSheet(
        card,
        [page = QPointer<QWidget>(page), card, sheetRef](int quantity) {
            // The sheet does not close itself on purchase, so it is closed here, before the
            // payment steps begin.
            if (*sheetRef) {
                if (auto* overlay = ui::ModalOverlay::of(*sheetRef)) overlay->close();
            }
            detach(buyMembership(page, card, quantity), "buy membership");
        },
        page);
    *sheetRef = sheet;
    detach(ui::showModalSheet(page, sheet, {.showDragHandle = true, .maxHeightFraction = kCheckoutHeightShare}),
           "plan checkout");
}

QCoro::Task<bool> buyMembership(QWidget* page, Json card, int quantity) {
    if (!tapGuard(QStringLiteral("purchase_membership_") + model::anyText(card, "id"), 1s)) co_return false;
    QPointer<QWidget> guard(page);
    ApiProvider* provider = findApiProvider(page);
    if (!provider) co_return false;
    if (!provider->isAuthenticated()) {
        if (const AppLocalizations* texts = catalogueOf(page)) showInfoMessage(page, texts->loginToPurchase());
        co_return false;
    }
    if (provider->isGuest()) {
        const std::optional<bool> answer = co_await showGuestAccountDialog(page);
        // A dialog left without an answer ends the purchase just as a refusal does, since an empty
        // optional also differs from true.
        if (answer != true || !isPageShown(guard)) co_return false;
        ui::Router* router = ui::Router::of(guard);
        if (!router) co_return false;
        auto registration = router->push(QStringLiteral("/register?from=purchase"));
        co_await std::move(registration);
        if (!isPageShown(guard)) co_return false;
        // Coming back from the registration page does not prove that an account was made. The
        // provider is looked up again and must be signed in and no longer a guest.
        provider = findApiProvider(guard);
        if (!provider || !provider->isAuthenticated() || provider->isGuest()) co_return false;
    }
    Json order = std::move(card);
    // The quantity travels inside the order, and openPaymentSheet reads it back from there.
    order["quantity"] = quantity;
    std::function<void()> onSuccess = [guard] {
        if (ApiProvider* api = findApiProvider(guard)) detach(api->refreshMembership(), "membership after purchase");
    };
    auto paying = payForPlan(guard, std::move(onSuccess), &openPaymentSheet, std::move(order));
    const bool paid = co_await std::move(paying);
    co_return paid;
}

// Gives true once the payment result has "success" as a real true and the page is still shown at
// that moment. If the page goes away later, during the reloads, the answer stays true, but
// onSuccess, the message and the wallet page are skipped.
QCoro::Task<bool> payForPlan(QWidget* page, std::function<void()> onSuccess, PaymentSheetOpener opener, Json order) {
    QPointer<QWidget> guard(page);
    bool failed = false;
    try {
        const double unitPrice = unitPriceOf(order);
        auto opened = opener(page, order, unitPrice);
        const std::optional<Json> result = co_await std::move(opened);
        if (!result || !isTrue(*result, "success") || !isPageShown(guard)) co_return false;

        // Each reload is tried on its own; a failure leaves the others and the success.
        if (QPointer<ApiProvider> provider = findApiProvider(guard)) {
            try {
                co_await provider->refreshMembership();
            } catch (const std::exception& failure) {
                logReloadFailure("membership", failure);
            }
            // Tested again after each wait, because the QPointer turns null if the provider was
            // destroyed in the meantime.
            if (provider) {
                try {
                    co_await provider->loadOrders();
                } catch (const std::exception& failure) {
                    logReloadFailure("orders", failure);
                }
            }
            if (provider) {
                try {
                    co_await provider->loadWallet();
                } catch (const std::exception& failure) {
                    logReloadFailure("wallet", failure);
                }
            }
        }

        if (isPageShown(guard)) {
            if (onSuccess) onSuccess();
            showSuccessMessage(guard, QStringLiteral("Purchase successful"));
            if (isTrue(*result, "cashback_credited")) {
                // Detached, so the purchase returns its result without waiting for the wallet
                // page.
                if (ui::Router* router = ui::Router::of(guard)) detach(router->push(QStringLiteral("/wallet")), "wallet after cashback");
            }
        }
        co_return true;
    } catch (const std::exception& failure) {
        kLog.warning(QStringLiteral("purchase failed: ") + QString::fromUtf8(failure.what()));
        failed = true;
    }
    if (failed && isPageShown(guard)) showErrorMessage(guard, QStringLiteral("Purchase failed"));
    co_return false;
}

QCoro::Task<std::optional<Json>> openPaymentSheet(QWidget* page, Json order, double unitPrice) {
    const auto quantity = order.find("quantity");
    // A quantity that is missing or not an integer counts as one period. It is read before the
    // order is moved into the request, since the iterator points into that order.
    const int count = quantity != order.end() && quantity->is_number_integer() ? quantity->get<int>() : 1;
    // Multiplied first and rounded once: a unit price of 333.4 for 3 periods gives 1000.2 and so
    // 1000, where rounding each period first would give 999.
    ShopPaymentRequest request{std::move(order), std::llround(unitPrice * count), count};
    auto presented = paymentSheetPresenter()(page, std::move(request));
    std::optional<Json> result = co_await std::move(presented);
    co_return result;
}

void renewMembershipAction(QWidget* page, bool storeBuild) {
    tapHaptic();
    if (!tapGuard(QStringLiteral("renew_membership_button"))) return;
    if (const auto product = dearestShopProduct(page, storeBuild)) openPlanCheckout(page, *product, storeBuild);
}

void upgradeTrialAction(QWidget* page, bool storeBuild) {
    if (!tapGuard(QStringLiteral("trial_upgrade_button"))) return;
    tapHaptic();
    if (const auto product = dearestShopProduct(page, storeBuild)) openPlanCheckout(page, *product, storeBuild);
}

}  // namespace qm
