#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace qm {

// Upper-case English country names (and a few aliases) to ISO 3166-1 alpha-2 codes.
const QHash<QString, QString>& countryCodeByName();

// The ISO 3166-1 codes; CLDR's own territory codes ("XK", "EU") are not among them.
const QSet<QString>& knownCountryCodes();

// The two-letter code of a code or an English name; otherwise the trimmed, upper-cased input.
QString countryCodeFor(const QString& country);

// The country's flag from regional indicator symbols, or the white flag.
QString countryFlag(const QString& country);

// The language part of a tag such as "zh_Hant_TW", lower-cased.
QString languageCodeOf(const QString& tag);

// The country's display name in the tag's language (English where the language has no table);
// a country that is not known comes back unchanged.
QString localizedCountryName(const QString& country, const QString& tag);

}  // namespace qm
