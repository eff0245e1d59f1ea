/*
 * Matches calls against the fixed table by exact text, so "post" with "/user" becomes "POST /user"
 * and is found. Pointers returned from the lookup point into that static table, and an unlisted
 * key counts as not per-user.
 */
#include "app/service/cache_keys.h"

namespace qm {

std::optional<QString> cacheKeyFor(const QString& method, const QString& path, const nlohmann::ordered_json* body) {
    if (body && !body->is_null() && !body->empty()) return std::nullopt;
    const QString key = method.toUpper() + QLatin1Char(' ') + path;
    if (!cacheableCall(key)) return std::nullopt;
    return key;
}

const CacheableCall* cacheableCall(const QString& key) {
    for (const auto& call : kCacheableCalls) {
        if (key == QLatin1String(call.key)) return &call;
    }
    return nullptr;
}

bool isPerUserKey(const QString& key) {
    const auto* call = cacheableCall(key);
    return call && call->perUser;
}

}  // namespace qm
