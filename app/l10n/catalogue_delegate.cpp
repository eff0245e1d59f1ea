/*
 * Picks the catalogue class for a locale and builds a new instance that the caller owns. The
 * language list and the table of factory functions run in parallel: a language's position in one
 * selects the entry in the other. The support check and the lookup both use the canonical language
 * code, so "in" is accepted and loaded as "id". CatalogueDelegate keeps no state and forwards to
 * these functions.
 */
#include "app/l10n/catalogue_delegate.h"

#include "app/l10n/app_localizations.h"

namespace qm {

// The order matters, because lookupCatalogue uses a code's index here to pick the class. A new
// language has to go in at the same position in both lists, or the languages after it get the
// wrong catalogue.
const QStringList& supportedLanguageCodes() {
    static const QStringList codes{"ar", "bn", "de", "en", "es", "fa", "fil", "fr", "hi", "id", "it", "ja", "jv",
                                   "km", "ko", "ms", "my", "pt", "ru", "ta", "te", "th", "tr", "ur", "vi", "zh"};
    return codes;
}

// The locale is named in canonical form, so a refused "iw" is reported as "he".
UnsupportedLocaleError::UnsupportedLocaleError(const AppLocale& locale)
    : std::invalid_argument(
          QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". This is likely an "
                         "issue with the localizations generation tool. Please report it to the makers of that "
                         "tool on their public code host, with a reproducible sample app and the generator "
                         "configuration that was used.")
              .arg(locale.name())
              .toStdString()) {}

namespace {

// Gives each catalogue class a factory with the same signature, so one array of function pointers
// can hold them all.
template <typename Catalogue>
std::unique_ptr<AppLocalizations> make() {
    return std::make_unique<Catalogue>();
}

}  // namespace

std::unique_ptr<AppLocalizations> lookupCatalogue(const AppLocale& locale) {
    const QString language = locale.canonicalLanguageCode();
    // Tested before the table, which has a single entry for "zh" and cannot tell countries apart.
    if (language == u"zh" && locale.canonicalCountryCode() == u"SG") return make<CatalogueZhSg>();
    // In the order of supportedLanguageCodes(); "zh" alone is Traditional Chinese.
    static constexpr std::unique_ptr<AppLocalizations> (*classes[])() = {
        make<CatalogueAr>, make<CatalogueBn>, make<CatalogueDe>, make<CatalogueEn>, make<CatalogueEs>,
        make<CatalogueFa>, make<CatalogueFil>, make<CatalogueFr>, make<CatalogueHi>, make<CatalogueId>,
        make<CatalogueIt>, make<CatalogueJa>, make<CatalogueJv>, make<CatalogueKm>, make<CatalogueKo>,
        make<CatalogueMs>, make<CatalogueMy>, make<CataloguePt>, make<CatalogueRu>, make<CatalogueTa>,
        make<CatalogueTe>, make<CatalogueTh>, make<CatalogueTr>, make<CatalogueUr>, make<CatalogueVi>,
        make<CatalogueZh>,
    };
    const qsizetype index = supportedLanguageCodes().indexOf(language);
    // indexOf gives -1 for an absent code, which must not reach the array. A match such as "es"
    // gives 4, the position of CatalogueEs.
    if (index < 0) throw UnsupportedLocaleError(locale);
    return classes[index]();
}

bool CatalogueDelegate::isSupported(const AppLocale& locale) const {
    return supportedLanguageCodes().contains(locale.canonicalLanguageCode());
}

std::unique_ptr<AppLocalizations> CatalogueDelegate::load(const AppLocale& locale) const {
    return lookupCatalogue(locale);
}

bool CatalogueDelegate::shouldReload(const CatalogueDelegate&) const { return false; }

}  // namespace qm
