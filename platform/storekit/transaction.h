#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace qm::storekit {

// A purchase the store has recorded. It stays unfinished until the app finishes it, and the
// store offers it again (unfinishedTransactions) until then.
struct Transaction {
    std::uint64_t id = 0;
    QString productId;
    std::int64_t purchaseDateMs = 0;

    bool operator==(const Transaction&) const = default;
};

// A transaction with the outcome of the store's signature check: unverified ones carry the
// reason and must not be trusted.
struct VerificationResult {
    Transaction transaction;
    std::optional<QString> verificationError;

    bool isVerified() const { return !verificationError; }
    bool operator==(const VerificationResult&) const = default;
};

}  // namespace qm::storekit
