#pragma once

#include "platform/storekit/transaction.h"

#include <optional>

namespace qm::storekit {

// What a purchase came to. Only a success carries a transaction; a pending purchase reaches
// the app later through the store's transaction updates, once approved.
struct PurchaseResult {
    enum class Kind { Success, UserCancelled, Pending, Unknown };

    Kind kind = Kind::Unknown;
    std::optional<VerificationResult> verification;  // set for Success only

    bool operator==(const PurchaseResult&) const = default;
};

}  // namespace qm::storekit
