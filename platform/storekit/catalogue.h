#pragma once

#include "common/result.h"
#include "platform/storekit/product.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace qm::storekit {

// How a purchase of a product ends, as the catalogue scripts it.
struct PurchaseScript {
    enum class Outcome { Success, UserCancelled, Pending, Unverified, Error, Unknown };

    Outcome outcome = Outcome::Success;
    QString message;                          // the error's or the verification failure's text
    std::optional<std::int64_t> approveAfterMs;  // Pending: approved this long after the purchase

    bool operator==(const PurchaseScript&) const = default;
};

struct CatalogueEntry {
    Product product;
    PurchaseScript purchase;

    bool operator==(const CatalogueEntry&) const = default;
};

// The store's products and scripted behaviour, read from a JSON file:
//   {"reachable": true,
//    "products": [{"id", "displayName", "description", "displayPrice",
//                  "purchase": "success" | "userCancelled" | "pending" | "unverified" | "error" | "unknown",
//                  "message": text, "approveAfterMs": integer}]}
// "reachable": false makes every request fail as a store out of reach does.
struct Catalogue {
    bool reachable = true;
    QList<CatalogueEntry> entries;

    const CatalogueEntry* find(const QString& productId) const;
};

Result<Catalogue> parseCatalogue(QByteArrayView json);
// No path is an empty, reachable store; a file that cannot be read or parsed is an error.
Result<Catalogue> readCatalogue(const QString& path);

}  // namespace qm::storekit
