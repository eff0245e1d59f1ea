#pragma once

#include "common/json.h"

#include <QString>

#include <vector>

namespace qm {

// How many servers name one country text, as the service wrote it.
struct CountryGroup {
    QString country;
    int serverCount = 0;
};

// A server's "country" text; empty when missing or not a text.
QString serverCountry(const Json& server);

// Groups by the raw country text in the order met; servers without a country are left out.
std::vector<CountryGroup> groupServersByCountry(const Json& servers);

// Sorted by the countries' display names in the language of `languageTag`, in plain text order.
std::vector<CountryGroup> sortByDisplayName(std::vector<CountryGroup> groups, const QString& languageTag);

}  // namespace qm
