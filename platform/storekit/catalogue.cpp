/*
 * Turns the JSON text of a store catalogue into products with their scripted purchase outcomes.
 * readCatalogue() loads the file and passes its bytes to parseCatalogue(), which reads the
 * top-level fields and sends each listed item through readEntry() and readScript(). The first
 * error at any level is returned as it is and fails the whole catalogue, so callers never see part
 * of one.
 */
#include "platform/storekit/catalogue.h"

#include "common/json.h"

#include <QFile>

#include <array>
#include <utility>

namespace qm::storekit {

namespace {

// The names are matched exactly, including case. "unknown" is an outcome of its own; a name that
// is not in this table is an error.
constexpr std::array kOutcomes{
    std::pair{"success", PurchaseScript::Outcome::Success},
    std::pair{"userCancelled", PurchaseScript::Outcome::UserCancelled},
    std::pair{"pending", PurchaseScript::Outcome::Pending},
    std::pair{"unverified", PurchaseScript::Outcome::Unverified},
    std::pair{"error", PurchaseScript::Outcome::Error},
    std::pair{"unknown", PurchaseScript::Outcome::Unknown},
};

// The message and the approval delay are read whatever the outcome is, so a malformed value fails
// the catalogue even where the outcome makes no use of it.
Result<PurchaseScript> readScript(const Json& item) {
    auto name = readText(item, "purchase", QStringLiteral("success"));
    if (!name) return name.error();
    auto message = readText(item, "message");
    if (!message) return message.error();
    auto approveAfter = readOptionalInt(item, "approveAfterMs");
    if (!approveAfter) return approveAfter.error();
    for (const auto& [text, outcome] : kOutcomes) {
        if (*name == QLatin1String(text)) return PurchaseScript{outcome, *message, *approveAfter};
    }
    return Error::format(QStringLiteral("unknown purchase outcome \"%1\"").arg(*name));
}

Result<CatalogueEntry> readEntry(const Json& item) {
    if (!item.is_object()) return Error::format(QStringLiteral("a product is not an object"));
    CatalogueEntry entry;
    // Pairs each JSON key with the member it fills, so another text field of Product needs just
    // one more pair here.
    for (auto [key, field] : {std::pair{"id", &Product::id}, std::pair{"displayName", &Product::displayName},
                              std::pair{"description", &Product::description}, std::pair{"displayPrice", &Product::displayPrice}}) {
        auto value = readText(item, key);
        if (!value) return value.error();
        entry.product.*field = *std::move(value);
    }
    // The id is what find() and the store look products up by, so it is the one text that may not
    // be empty.
    if (entry.product.id.isEmpty()) return Error::format(QStringLiteral("a product has no id"));
    auto script = readScript(item);
    if (!script) return script.error();
    entry.purchase = *std::move(script);
    return entry;
}

}  // namespace

// The pointer leads into `entries` and is valid only while this catalogue lives unchanged. If an
// id is listed twice, the first entry wins.
const CatalogueEntry* Catalogue::find(const QString& productId) const {
    for (const auto& entry : entries) {
        if (entry.product.id == productId) return &entry;
    }
    return nullptr;
}

Result<Catalogue> parseCatalogue(QByteArrayView json) {
    auto document = parseJson(json);
    if (!document) return document.error();
    if (!document->is_object()) return Error::format(QStringLiteral("the catalogue is not an object"));
    Catalogue catalogue;
    auto reachable = readBool(*document, "reachable", true);
    if (!reachable) return reachable.error();
    catalogue.reachable = *reachable;
    auto products = readOptionalArray(*document, "products");
    if (!products) return products.error();
    // A catalogue without "products" is valid and simply has no entries.
    for (const auto& item : products->value_or(Json::array())) {
        auto entry = readEntry(item);
        if (!entry) return entry.error();
        catalogue.entries.append(*std::move(entry));
    }
    return catalogue;
}

Result<Catalogue> readCatalogue(const QString& path) {
    if (path.isEmpty()) return Catalogue{};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Error::io(QStringLiteral("cannot read the store catalogue %1").arg(path));
    return parseCatalogue(file.readAll());
}

}  // namespace qm::storekit
