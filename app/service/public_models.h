#pragma once

#include "common/json.h"
#include "common/result.h"

#include <QStringList>

#include <cstdint>
#include <optional>

// The public rule, the legal documents and the user's rating.
namespace qm {

// The rule of GET "/public/rule": the data's "rule" object, else the first of its "rules".
Result<Json> readRule(const Json& data);

// The rule's "referral_short_domains": texts, or objects with a "domain" text, trimmed;
// empty and other entries dropped; anything but a list gives none.
QStringList readReferralShortDomains(const Json& rule);

// The rule's own "rule" object when it nests one, else the rule.
const Json& innerRule(const Json& rule);

struct LegalDocument {
    Json id;
    QString hash;
    QString userAgreement;
    QString privacyPolicy;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;

    static Result<LegalDocument> fromJson(const Json& json);
    Json toJson() const;
};

// The document of GET "/public/legal": "legal", else the first of "legals".
Result<LegalDocument> readLegalAnswer(const Json& data);

// The complete documents of a list (both texts non-empty after trimming), in order.
Json filterLegalDocuments(const Json& value);

struct Rating {
    std::optional<std::int64_t> stars;
    std::optional<std::int64_t> createdAt;
    std::optional<std::int64_t> updatedAt;

    static Result<Rating> fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace qm
