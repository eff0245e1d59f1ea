/*
 * Gives back a reference in both cases: the widget's own catalogue, or one English catalogue built
 * at the first miss and kept.
 */
#include "app/account/texts_of.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "app/l10n/localization_scope.h"

namespace qm {

const AppLocalizations& textsOf(const QWidget* context) {
    if (const AppLocalizations* catalogue = catalogueOf(context)) return *catalogue;
    static const auto english = lookupCatalogue(AppLocale(QStringLiteral("en")));
    return *english;
}

}  // namespace qm
