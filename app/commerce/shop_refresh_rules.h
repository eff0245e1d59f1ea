#pragma once

#include "common/json.h"

#include <QString>

#include <optional>

// The shop's pure refresh rules: whose membership was last loaded, and whether the plan
// list is complete.
namespace qm {

// The user's "id", else "uuid", else "email" as text; "authenticated" when the user map has
// none of them or there is no map.
QString accountIdentity(const std::optional<Json>& currentUser);

// Never while signed out; always when forced; else when the identity is not the last one.
bool accountIdentityChanged(const QString& identity, bool force, bool signedIn, const std::optional<QString>& lastIdentity);

// True when a plan has a numeric "period" of 730 days (730.0 counts, the text "730" does not).
bool hasTwoYearPlan(const Json& products);

}  // namespace qm
