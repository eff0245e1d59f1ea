/*
 * Resolves a country given by English name or by code, and produces its code, its flag or its name
 * in another language. countryCodeFor comes first on each path, reducing either kind of input to
 * one code. The name map and the code set are built from the English region table on first use and
 * then kept, the set from the map.
 */
#include "app/l10n/country_names.h"

#include "app/l10n/region_name_table.h"

#include <algorithm>

namespace qm {
namespace {

QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// Dereferenced without a check, so the English table must exist; the other lookups fall back on
// it.
const RegionNameTable& englishTable() { return *regionNameTable(u"en"); }

bool isIsoCode(std::u16string_view code) {
    // CLDR names some territories that ISO 3166-1 does not assign.
    static constexpr std::u16string_view kCldrOnly[] = {u"AC", u"CP", u"CQ", u"DG", u"EA", u"EU", u"EZ", u"IC",
                                                        u"QO", u"TA", u"UN", u"XA", u"XB", u"XK", u"ZZ"};
    return code.size() == 2 && code[0] >= u'A' && code[0] <= u'Z' &&
           std::find(std::begin(kCldrOnly), std::end(kCldrOnly), code) == std::end(kCldrOnly);
}

QString normalisedTag(const QString& tag) { return tag.trimmed().replace(u'_', u'-').toLower(); }

const RegionNameTable& tableFor(const QString& tag) {
    const QString language = languageCodeOf(tag);
    if (language == u"zh") {
        const QString t = normalisedTag(tag);
        // The tag is lower case with hyphens by now, so "zh_CN" is compared as "zh-cn". The
        // trailing hyphen in the prefixes makes the country a whole part. A country counts only
        // directly after the language: "zh-Hant-CN" gets the plain "zh" table.
        const bool simplified = t.contains(u"hans") || t == u"zh-sg" || t == u"zh-cn" || t == u"zh-my" ||
                                t.startsWith(u"zh-sg-") || t.startsWith(u"zh-cn-") || t.startsWith(u"zh-my-");
        return simplified ? simplifiedChineseRegionNames() : *regionNameTable(u"zh");
    }
    const RegionNameTable* table = regionNameTable(language);
    return table ? *table : englishTable();
}

}  // namespace

const QHash<QString, QString>& countryCodeByName() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> byName;
        for (const RegionName& entry : englishTable().entries()) {
            // Names are stored in upper case to match the key countryCodeFor builds, which makes
            // the lookup ignore case.
            if (isIsoCode(entry.code)) byName.insert(toQString(entry.name).toUpper(), toQString(entry.code));
        }
        const std::pair<const char16_t*, const char16_t*> aliases[] = {
            {u"GREAT BRITAIN", u"GB"}, {u"CZECH REPUBLIC", u"CZ"}, {u"UNITED STATES OF AMERICA", u"US"},
            {u"KOREA", u"KR"},         {u"HONG KONG", u"HK"},      {u"UAE", u"AE"},
            {u"TURKEY", u"TR"},
        };
        // Inserted after the table's names, so an alias that equals one of them replaces its code.
        for (const auto& [name, code] : aliases) byName.insert(QString::fromUtf16(name), QString::fromUtf16(code));
        return byName;
    }();
    return map;
}

// Several names can lead to one code, as an alias and a table name do; the set merges them.
const QSet<QString>& knownCountryCodes() {
    static const QSet<QString> codes = [] {
        const QList<QString> values = countryCodeByName().values();
        return QSet<QString>(values.begin(), values.end());
    }();
    return codes;
}

// A key that is not a known name is returned as the code: "fr" comes back as "FR", and an unknown
// name comes back trimmed and in upper case, not as an error.
QString countryCodeFor(const QString& country) {
    const QString key = country.trimmed().toUpper();
    // ISO 3166-1 assigns GB to the United Kingdom; without this line "UK" would pass through as a
    // code of its own.
    if (key == u"UK") return QStringLiteral("GB");
    return countryCodeByName().value(key, key);
}

QString countryFlag(const QString& country) {
    const QString code = countryCodeFor(country);
    const auto isLetter = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (code.size() == 2 && isLetter(code[0]) && isLetter(code[1])) {
        // Moves "A" (0x41) to U+1F1E6, the first regional indicator. "DE" gives U+1F1E9 and
        // U+1F1EA, which fonts with flag glyphs show as one flag. Any two letters A to Z get this
        // far, whether or not the code is known.
        constexpr char32_t kRegionalIndicatorOffset = 0x1F1A5;
        const char32_t flag[] = {char32_t(code[0].unicode() + kRegionalIndicatorOffset),
                                 char32_t(code[1].unicode() + kRegionalIndicatorOffset)};
        return QString::fromUcs4(flag, 2);
    }
    // The variation selector U+FE0F asks for the emoji form of the white flag.
    const char32_t whiteFlag[] = {0x1F3F3, 0xFE0F};
    return QString::fromUcs4(whiteFlag, 2);
}

QString languageCodeOf(const QString& tag) { return normalisedTag(tag).section(u'-', 0, 0); }

QString localizedCountryName(const QString& country, const QString& tag) {
    const QString code = countryCodeFor(country);
    // An unknown country is returned just as the caller wrote it, not as the upper-case key.
    if (!knownCountryCodes().contains(code)) return country;
    const RegionNameTable& table = tableFor(tag);
    const RegionName* entry = table[code];
    const RegionName* english = englishTable()[code];
    // These two codes prefer a short name. The language's own is tried first, then the English
    // one, which therefore wins over a full name in the language; the full name is used when both
    // are empty.
    if (code == u"HK" || code == u"MO") {
        std::u16string_view shortName = entry ? entry->shortName : std::u16string_view();
        if (shortName.empty() && english) shortName = english->shortName;
        if (!shortName.empty()) return toQString(shortName);
    }
    if (entry) return toQString(entry->name);
    return english ? toQString(english->name) : country;
}

}  // namespace qm
