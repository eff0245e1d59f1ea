/*
 * Judges from values passed in whether the shop has to reload; nothing here keeps state or starts
 * a request, so the caller stores the last identity itself.
 */
#include "app/commerce/shop_refresh_rules.h"

#include "app/service/model_json.h"

#include <algorithm>

namespace qm {

QString accountIdentity(const std::optional<Json>& currentUser) {
    if (currentUser && currentUser->is_object()) {
        for (const char* key : {"id", "uuid", "email"}) {
            if (auto text = model::optionalAnyText(*currentUser, key)) return *text;
        }
    }
    return QStringLiteral("authenticated");
}

bool accountIdentityChanged(const QString& identity, bool force, bool signedIn, const std::optional<QString>& lastIdentity) {
    if (!signedIn) return false;
    if (force) return true;
    // The first signed-in check has no last identity and so counts as a change.
    return !lastIdentity || *lastIdentity != identity;
}

bool hasTwoYearPlan(const Json& products) {
    if (!products.is_array()) return false;
    return std::any_of(products.begin(), products.end(), [](const Json& plan) {
        if (!plan.is_object()) return false;
        const auto period = plan.find("period");
        // The type is checked first because get<double> throws on text.
        return period != plan.end() && period->is_number() && period->get<double>() == 730;
    });
}

}  // namespace qm
