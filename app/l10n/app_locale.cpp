/*
 * Splits locale tags into language, script and country, and replaces deprecated codes when the
 * canonical forms are asked for. The parts are stored as given, and each canonical call looks them
 * up in a static table. Two locales made from "iw" and "he" therefore compare unequal although
 * their names are the same. Letter case is kept and the tables match exactly, so "IW" is not
 * replaced.
 */
#include "app/l10n/app_locale.h"

#include <QHash>

namespace qm {
namespace {

// Deprecated ISO 639 codes and their preferred values in the IANA Language Subtag Registry.
const QHash<QString, QString>& deprecatedLanguages() {
    static const QHash<QString, QString> map{
        {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
        {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
        {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
        {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"},
        {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
        {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
        {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
        {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
        {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
        {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
        {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
        {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
        {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
    };
    return map;
}

// Withdrawn country codes and their successors, in upper case: "ZR" becomes "CD".
const QHash<QString, QString>& deprecatedCountries() {
    static const QHash<QString, QString> map{
        {"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"}, {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"},
    };
    return map;
}

// Checks the shape alone, not whether the code is assigned. Letter case is not checked either, so
// "us" passes as well as "US".
bool isCountry(QStringView part) {
    if (part.size() == 2) return part[0].isLetter() && part[1].isLetter();
    return part.size() == 3 && part[0].isDigit() && part[1].isDigit() && part[2].isDigit();
}

}  // namespace

AppLocale::AppLocale(QString languageCode, QString scriptCode, QString countryCode)
    : m_language(std::move(languageCode)), m_script(std::move(scriptCode)), m_country(std::move(countryCode)) {}

// Parsing does not fail: the first part becomes the language whatever it holds, parts that fit no
// slot are skipped, and a blank tag gives an empty locale.
AppLocale AppLocale::fromTag(QStringView tag) {
    AppLocale locale;
    bool first = true;
    QString normalised = tag.trimmed().toString();
    normalised.replace(u'_', u'-');
    // The parts are views into `normalised`, which has to outlive the loop; toString copies what
    // is kept. Empty parts are skipped, so "en__US" reads like "en_US".
    for (const QStringView part : QStringView(normalised).split(u'-', Qt::SkipEmptyParts)) {
        if (first) {
            locale.m_language = part.toString();
            // A script is taken only while no country is set, and the first one wins. In
            // "de-DE-1996" the last part has four characters but is dropped, since DE already
            // fills the country.
            first = false;
        } else if (part.size() == 4 && locale.m_script.isEmpty() && locale.m_country.isEmpty()) {
            locale.m_script = part.toString();
        } else if (isCountry(part) && locale.m_country.isEmpty()) {
            locale.m_country = part.toString();
        }
    }
    return locale;
}

// The second argument is the fallback, so a code that is not in the table comes back unchanged.
QString AppLocale::canonicalLanguageCode() const { return deprecatedLanguages().value(m_language, m_language); }

QString AppLocale::canonicalCountryCode() const { return deprecatedCountries().value(m_country, m_country); }

// The script is joined as stored, as there is no table for it. Language "iw" with country "IL"
// gives "he_IL", with no gap for the absent script.
QString AppLocale::name() const {
    QString out = canonicalLanguageCode();
    if (!m_script.isEmpty()) out += u'_' + m_script;
    if (!m_country.isEmpty()) out += u'_' + canonicalCountryCode();
    return out;
}

}  // namespace qm
