#pragma once

#include <QString>

namespace qm::storekit {

// A product as the store describes it; the price is already formatted for display.
struct Product {
    QString id;
    QString displayName;
    QString description;
    QString displayPrice;

    bool operator==(const Product&) const = default;
};

}  // namespace qm::storekit
