/*
 * Looks up the English catalogue on first use and shares that one object with later callers.
 */
#pragma once

#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"

#include <memory>

namespace qm::test {

inline const AppLocalizations& englishTexts() {
    static const std::unique_ptr<AppLocalizations> texts = lookupCatalogue(AppLocale(QStringLiteral("en")));
    return *texts;
}

}  // namespace qm::test
