/*
 * Checks how country input and language tags become codes, flags and localized names. Input is
 * first normalized to an upper-cased code, which selects a flag or a row in the name table of the
 * chosen language. The tests pin the fallbacks of each step: unknown countries keep their text,
 * and unknown languages read the English names.
 */
#include "app/l10n/country_names.h"
#include "app/l10n/region_name_table.h"

#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace qm {
namespace {

// Builds the expected flag by offsetting each letter from 'A' into the regional indicators: "DE"
// has offsets 3 and 4, giving U+1F1E9 and U+1F1EA. The array size admits two characters and the
// terminator, and both must be capitals for the arithmetic to hold.
QString flagOf(const char (&code)[3]) {
    const char32_t symbols[] = {char32_t(0x1F1E6 + code[0] - 'A'), char32_t(0x1F1E6 + code[1] - 'A')};
    return QString::fromUcs4(symbols, 2);
}

// The temporary array lives until the end of the full expression, long enough for fromUcs4 to copy
// both code points.
const QString kWhiteFlag = QString::fromUcs4(std::array<char32_t, 2>{0x1F3F3, 0xFE0F}.data(), 2);

TEST(CountryCodeFor, TrimsUpperCasesAndMapsNames) {
    const std::pair<QString, QString> cases[] = {
        {u" uk\t"_s, u"GB"_s},         {u"Germany"_s, u"DE"_s},        {u"Great Britain"_s, u"GB"_s},
        {u"Atlantis"_s, u"ATLANTIS"_s}, {u"türkiye"_s, u"TR"_s},        {u"Turkey"_s, u"TR"_s},
        {u"Czech Republic"_s, u"CZ"_s}, {u"United States of America"_s, u"US"_s},
        {u"Korea"_s, u"KR"_s},         {u"Hong Kong"_s, u"HK"_s},      {u"UAE"_s, u"AE"_s},
        {u"Côte d’Ivoire"_s, u"CI"_s}, {u"Hong Kong SAR China"_s, u"HK"_s}, {u"xk"_s, u"XK"_s},
    };
    for (const auto& [input, code] : cases) EXPECT_EQ(countryCodeFor(input), code) << input.toStdString();
    // There are more names than codes because several names may share one code, as "Turkey" and
    // "türkiye" both give TR.
    EXPECT_EQ(countryCodeByName().size(), 256);
    EXPECT_EQ(knownCountryCodes().size(), 249);
    // XK is accepted as input above and even gets a flag below, yet it is not in the set of known
    // codes.
    EXPECT_FALSE(knownCountryCodes().contains(u"XK"_s));
    EXPECT_FALSE(knownCountryCodes().contains(u"CQ"_s));
}

TEST(CountryFlag, RegionalIndicatorsOrTheWhiteFlag) {
    EXPECT_EQ(countryFlag(u"de"_s), flagOf("DE"));
    EXPECT_EQ(countryFlag(u"UK"_s), flagOf("GB"));
    EXPECT_EQ(countryFlag(u"XK"_s), flagOf("XK"));
    EXPECT_EQ(countryFlag(u"Japan"_s), flagOf("JP"));
    // Anything that does not end up as two plain letters gets the white flag: nothing at all, a
    // long unknown name, a digit, or a single accented letter.
    for (const QString& input : {QString(), u"Atlantis"_s, u"D1"_s, u"é"_s}) EXPECT_EQ(countryFlag(input), kWhiteFlag);
}

TEST(LocalizedCountryName, ChoosesTheLanguageTable) {
    struct Case { QString country, tag, expected; };
    // For Chinese an explicit script outranks the region, so zh-Hant-SG is Traditional although
    // zh-SG is Simplified, and bare zh is Traditional. An unknown country comes back exactly as
    // given, blanks included.
    const Case cases[] = {
        {u"DE"_s, u"fr-FR"_s, u"Allemagne"_s},     {u"DE"_s, u"zh-Hans-CN"_s, u"德国"_s},
        {u"DE"_s, u"zh_CN"_s, u"德国"_s},          {u"DE"_s, u"zh-SG"_s, u"德国"_s},
        {u"DE"_s, u"zh-MY"_s, u"德国"_s},          {u"DE"_s, u"zh"_s, u"德國"_s},
        {u"DE"_s, u"zh-TW"_s, u"德國"_s},          {u"DE"_s, u"zh-HK"_s, u"德國"_s},
        {u"DE"_s, u"zh-Hant-SG"_s, u"德國"_s},     {u"Hong Kong"_s, u"en"_s, u"Hong Kong"_s},
        {u"GB"_s, u"en"_s, u"United Kingdom"_s},   {u"HK"_s, u"zh-Hans"_s, u"香港"_s},
        {u"MO"_s, u"en"_s, u"Macao"_s},            {u"TR"_s, u"en"_s, u"Türkiye"_s},
        {u"XK"_s, u"de"_s, u"XK"_s},               {u" Atlantis "_s, u"de"_s, u" Atlantis "_s},
        {u"DE"_s, u"sw"_s, u"Germany"_s},          {u"DE"_s, QString(), u"Germany"_s},
        {u"germany"_s, u" DE_de "_s, u"Deutschland"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizedCountryName(c.country, c.tag), c.expected)
            << c.country.toStdString() << " / " << c.tag.toStdString();
    }
}

TEST(LanguageCodeOf, LowerCasedLanguagePart) {
    EXPECT_EQ(languageCodeOf(u" zh_Hant_TW "_s), u"zh"_s);
    EXPECT_EQ(languageCodeOf(u"PT-br"_s), u"pt"_s);
    EXPECT_EQ(languageCodeOf(QString()), QString());
}

TEST(RegionNameTable, LooksUpByUpperCasedCode) {
    const RegionNameTable& english = *regionNameTable(u"en");
    // The lines below dereference rows, so a failed lookup has to stop the test here.
    ASSERT_TRUE(english[u"gb"]);
    EXPECT_EQ(english[u"gb"], english[u"GB"]);
    EXPECT_EQ(english[u"GB"]->shortName, u"UK");
    EXPECT_EQ(english[u"001"]->name, u"world");
    EXPECT_EQ(english[u"TR"]->variantName, u"Turkey");
    EXPECT_EQ(english[u"CQ"]->name, u"Sark");
    // The table ignores case but does not trim, unlike countryCodeFor.
    EXPECT_EQ(english[u" GB"], nullptr);
    EXPECT_EQ(english[u""], nullptr);
    EXPECT_EQ(english.entries().size(), 295u);
    EXPECT_EQ((*regionNameTable(u"de"))[u"CQ"], nullptr);
    EXPECT_EQ(regionNameTable(u"de")->entries().size(), 294u);
    EXPECT_EQ(regionNameTable(u"sw"), nullptr);
    // Pointers are compared: repeated lookups must give the same table object, and the Simplified
    // names are a separate table that plain "zh" does not reach.
    EXPECT_EQ(regionNameTable(u"zh"), regionNameTable(u"zh"));
    EXPECT_NE(regionNameTable(u"zh"), &simplifiedChineseRegionNames());
}

}  // namespace
}  // namespace qm
