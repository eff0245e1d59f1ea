#pragma once

#include "app/l10n/app_locale.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace qm {

class AppLocalizations;

// The languages the catalogue holds; "zh" stands for both Chinese classes.
const QStringList& supportedLanguageCodes();

// Raised when a locale that isSupported refused is loaded anyway: a fault of the caller.
class UnsupportedLocaleError : public std::invalid_argument {
public:
    explicit UnsupportedLocaleError(const AppLocale& locale);
};

// A new catalogue of the language class for the locale: "zh" with the country "SG" gives the
// Simplified Chinese class, any other "zh" the Traditional one; script and (other) countries
// play no part. Throws UnsupportedLocaleError for any other language.
std::unique_ptr<AppLocalizations> lookupCatalogue(const AppLocale& locale);

// The app's loader of the catalogue: it loads at once and never asks to reload, so a new
// catalogue is built only when the app's locale changes.
class CatalogueDelegate {
public:
    bool isSupported(const AppLocale& locale) const;
    std::unique_ptr<AppLocalizations> load(const AppLocale& locale) const;
    bool shouldReload(const CatalogueDelegate& previous) const;
};

}  // namespace qm
