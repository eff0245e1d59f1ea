#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace qm {

class AppLocalizations;

// Milliseconds from a UTC time to now; positive for a past time.
std::int64_t timeSinceUtc(std::int64_t utcMs);
// "Just now", "45 min ago", "Yesterday", "2 weeks ago", ...; an unreadable text comes back unchanged.
QString relativeTimeAgo(const std::optional<QString>& isoText);

// The wallet's transaction maps: direction, signed cents and the texts a row shows. A
// negative amount is an expense; otherwise "debit" (any case) is one and the rest income.
bool isCreditTransaction(const nlohmann::ordered_json& transaction);
std::int64_t transactionSignedAmount(const nlohmann::ordered_json& transaction);
QString transactionAmountText(const nlohmann::ordered_json& transaction);
// "A$" and the cents as a decimal amount, without a sign.
QString unsignedAmountText(std::int64_t cents);
std::optional<QString> productIdFromReference(const QString& reference);
QString transactionReasonLabel(const AppLocalizations& texts, const QString& reason);
ui::Icon transactionIcon(const QString& reason);
// `products` are the provider's plan maps.
QString transactionTitle(const AppLocalizations& texts, const nlohmann::ordered_json& transaction,
                         const nlohmann::ordered_json& products);

}  // namespace qm
