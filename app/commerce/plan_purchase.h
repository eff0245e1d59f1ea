#pragma once

#include "common/json.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// Buying a plan from the shop page `page`: the store build pays for one period at once, the
// direct build first asks for the quantity in the plan checkout sheet; a guest links an
// account before paying; after a payment the membership, orders and wallet are reloaded.
namespace qm {

// Opens the payment sheet for an order at a unit price; the result map, or none.
using PaymentSheetOpener = std::function<QCoro::Task<std::optional<Json>>(QWidget* page, Json order, double unitPrice)>;

// A plan card (or its button) was tapped; a second tap on the same card within 500 ms does nothing.
void onProductCardTap(QWidget* page, const Json& card, bool storeBuild);

// Starts buying one plan card.
void openPlanCheckout(QWidget* page, const Json& card, bool storeBuild);

// Checks the account and pays for `quantity` periods of the card; true when it was paid.
QCoro::Task<bool> buyMembership(QWidget* page, Json card, int quantity);

// Opens the payment sheet through `opener` and acts on its result.
QCoro::Task<bool> payForPlan(QWidget* page, std::function<void()> onSuccess, PaymentSheetOpener opener, Json order);

// The payment sheet for the order: its amount is the unit price times the order's quantity.
QCoro::Task<std::optional<Json>> openPaymentSheet(QWidget* page, Json order, double unitPrice);

// The renew button of an expired membership and the upgrade button of a trial: both buy the
// dearest plan (of equal prices the longest).
void renewMembershipAction(QWidget* page, bool storeBuild);
void upgradeTrialAction(QWidget* page, bool storeBuild);

}  // namespace qm
