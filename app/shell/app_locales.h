#pragma once

#include "app/l10n/app_locale.h"
#include "app/l10n/language_native_names.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

// "zh_SG" gives language zh and country SG; one part gives the language alone.
AppLocale parseLocaleTag(const QString& tag);
// The keys of languageNativeNames, parsed, in map order.
const QList<AppLocale>& supportedAppLocales();

// Chinese goes to the Simplified (zh_SG) or the Traditional (zh) texts by script and country;
// every other language answers none and is left to the standard matching.
std::optional<AppLocale> resolveAppLocale(const std::optional<AppLocale>& locale, const QList<AppLocale>& supported);

// The standard matching of preferred locales against the supported ones: exact, then
// language and script, then language and country; a language match is kept for the next
// preferred locale; in the end a country match, else the first supported locale.
AppLocale matchSupportedLocale(const QList<AppLocale>& preferred, const QList<AppLocale>& supported);

// The locale App shows: the chosen one alone when set, else the system's preferred ones.
AppLocale appLocaleFor(const std::optional<AppLocale>& chosen, const QList<AppLocale>& systemPreferred,
                       const QList<AppLocale>& supported = supportedAppLocales());

// The desktop's preferred locales, most preferred first.
QList<AppLocale> systemPreferredLocales();

}  // namespace qm
