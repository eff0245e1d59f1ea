/*
 * Decodes the public rule, the legal documents and the rating from JSON, and writes the last two
 * back. The answer readers first find the right object, which may stand alone or in a list, and
 * then return it or hand it to fromJson(). The fromJson() methods gather field results in a
 * model::Reading and check it once at the end, so a caller gets a whole value or an error.
 */
#include "app/service/public_models.h"

#include "app/service/model_json.h"

namespace qm {

using model::str;

Result<Json> readRule(const Json& data) {
    if (!data.is_object()) return Error::other(QStringLiteral("No rule found"));
    // A null "rule" counts as absent and falls through to "rules": {"rule": null, "rules": [{"a":
    // 1}]} gives {"a": 1}. A "rule" of another non-object type is an error and does not fall
    // through.
    if (const auto rule = data.find("rule"); rule != data.end() && !rule->is_null()) {
        if (!rule->is_object()) return Error::other(QStringLiteral("\"rule\" should be an object"));
        return *rule;
    }
    const auto rules = data.find("rules");
    if (rules == data.end() || !rules->is_array() || rules->empty() || !rules->front().is_object()) {
        return Error::other(QStringLiteral("No rule found"));
    }
    return rules->front();
}

// Returns a reference into `rule` itself, not a copy, so the argument must live as long as the
// result is used. Only one level is unwrapped.
const Json& innerRule(const Json& rule) {
    if (const auto inner = rule.find("rule"); rule.is_object() && inner != rule.end() && inner->is_object()) return *inner;
    return rule;
}

QStringList readReferralShortDomains(const Json& rule) {
    QStringList domains;
    const auto list = rule.find("referral_short_domains");
    if (list == rule.end() || !list->is_array()) return domains;
    // Takes both entry forms: [" a ", {"domain": "b"}, 7, "  "] gives "a" and "b". An entry that
    // does not fit is skipped and does not fail the list.
    for (const auto& entry : *list) {
        const Json* text = &entry;
        if (entry.is_object()) {
            const auto domain = entry.find("domain");
            if (domain == entry.end()) continue;
            text = &*domain;
        }
        if (!text->is_string()) continue;
        const QString trimmed = QString::fromStdString(text->get<std::string>()).trimmed();
        if (!trimmed.isEmpty()) domains << trimmed;
    }
    return domains;
}

Result<LegalDocument> LegalDocument::fromJson(const Json& json) {
    if (!json.is_object()) return Error::other(QStringLiteral("a legal document should be an object"));
    model::Reading r;
    LegalDocument document;
    // Copied as it is, so the id may be of any JSON type; without one it stays null and toJson()
    // writes it as null.
    if (const auto id = json.find("id"); id != json.end()) document.id = *id;
    document.hash = r.take(readText(json, "hash"));
    document.userAgreement = r.take(readText(json, "user_agreement"));
    document.privacyPolicy = r.take(readText(json, "privacy_policy"));
    document.createdAt = r.take(model::readDate(json, "created_at"));
    document.updatedAt = r.take(model::readDate(json, "updated_at"));
    if (!r.ok()) return r.error();
    return document;
}

Json LegalDocument::toJson() const {
    return Json{{"id", id},
                {"hash", str(hash)},
                {"user_agreement", str(userAgreement)},
                {"privacy_policy", str(privacyPolicy)},
                {"created_at", model::isoText(createdAt)},
                {"updated_at", model::isoText(updatedAt)}};
}

Result<LegalDocument> readLegalAnswer(const Json& data) {
    if (!data.is_object()) return Error::other(QStringLiteral("No legal document found"));
    // "legals" is looked at only when the "legal" key is absent altogether.
    if (const auto legal = data.find("legal"); legal != data.end()) return LegalDocument::fromJson(*legal);
    if (const auto legals = data.find("legals"); legals != data.end() && legals->is_array() && !legals->empty()) {
        return LegalDocument::fromJson(legals->front());
    }
    return Error::other(QStringLiteral("No legal document found"));
}

Json filterLegalDocuments(const Json& value) {
    Json complete = Json::array();
    if (!value.is_array()) return complete;
    // Trimming serves the test only: a document that passes is kept with its texts unchanged.
    const auto filled = [](const Json& document, const char* key) {
        const auto text = document.find(key);
        return text != document.end() && text->is_string() && !QString::fromStdString(text->get<std::string>()).trimmed().isEmpty();
    };
    for (const auto& document : value) {
        if (document.is_object() && filled(document, "user_agreement") && filled(document, "privacy_policy")) complete.push_back(document);
    }
    return complete;
}

Result<Rating> Rating::fromJson(const Json& json) {
    model::Reading r;
    Rating rating;
    rating.stars = r.take(model::readOptionalWhole(json, "stars"));
    rating.createdAt = r.take(model::readOptionalTime(json, "created_at"));
    rating.updatedAt = r.take(model::readOptionalTime(json, "updated_at"));
    if (!r.ok()) return r.error();
    return rating;
}

Json Rating::toJson() const {
    // Starts as an object so that a rating with no fields is written as {} and not null. Fields
    // without a value are left out, which keeps "no stars" apart from zero stars.
    Json json = Json::object();
    if (stars) json["stars"] = *stars;
    if (createdAt) json["created_at"] = model::isoText(*createdAt);
    if (updatedAt) json["updated_at"] = model::isoText(*updatedAt);
    return json;
}

}  // namespace qm
