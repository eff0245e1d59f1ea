#pragma once

#include <QString>

namespace qm {

class AppLocalizations;

// Plan names as the service spells them, shown in the user's language.
class ProductHelper {
public:
    // The localised package name for the usual spellings of a period ("Semi-Annual", "half
    // year", "2_years", "7 Days"); any other name in English with " Package" after it.
    static QString getProductName(const AppLocalizations& texts, const QString& name);
};

}  // namespace qm
