#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <optional>

namespace qm {

// The seven reads that concurrent callers share and the bootstrap answers, in bootstrap order.
struct CacheableCall {
    const char* key;
    const char* section;
    bool perUser;
    bool emptyObjectBody;  // warmed up with {} as its body
};

inline constexpr std::array<CacheableCall, 7> kCacheableCalls{{
    {"GET /ed25519.pub", "ed25519_pub", false, false},
    {"POST /user", "user", true, false},
    {"GET /member", "member", true, false},
    {"GET /bonus", "bonus", true, false},
    {"GET /notices/unread-count", "notices_unread", true, false},
    {"POST /public/product", "product", false, true},
    {"GET /public/server", "server", false, false},
}};

inline const QString kKeyCheckKey = QStringLiteral("GET /ed25519.pub");

// "METHOD /path" for a cacheable call without a body or with an empty one; else none.
std::optional<QString> cacheKeyFor(const QString& method, const QString& path, const nlohmann::ordered_json* body);
const CacheableCall* cacheableCall(const QString& key);
bool isPerUserKey(const QString& key);

}  // namespace qm
