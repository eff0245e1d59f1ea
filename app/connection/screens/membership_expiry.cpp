/*
 * Picks the text that tells when the membership ends and compares it with the clock. The choice
 * comes before the parsing, so a non-blank but unreadable text from the account still wins over a
 * good one in the settings store, and hasExpired() then answers false.
 */
#include "app/connection/screens/membership_expiry.h"

#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/kit/glue/provider_lookups.h"
#include "common/clock.h"
#include "common/iso_time.h"

namespace qm {

std::optional<QString> firstNonEmpty(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a && !a->trimmed().isEmpty()) return a;
    if (b && !b->trimmed().isEmpty()) return b;
    return std::nullopt;
}

std::optional<std::int64_t> parseExpiryDate(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return parseIso8601(trimmed);
}

bool hasExpired(const std::optional<QString>& text) {
    const auto expiry = parseExpiryDate(text);
    // The comparison is strict: at exactly the expiry millisecond the membership still counts as
    // running.
    return expiry && Clock::instance().nowUtcMs() > *expiry;
}

std::optional<QString> membershipExpiryText(const QWidget* context) {
    const ApiProvider* api = findApiProvider(context);
    const SettingsStore* settings = findSettingsStore(context);
    return firstNonEmpty(api ? api->membershipExpiryText() : std::nullopt,
                         settings ? settings->membershipExpiredAt() : std::nullopt);
}

}  // namespace qm
