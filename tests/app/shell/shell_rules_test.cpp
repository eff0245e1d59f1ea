/*
 * Checks small rules of the shell, mostly through tables: which supported locale a user gets, what
 * stands before a price, which paths are public and which tab a path selects. The locale and
 * prefix tables feed parameterised tests, while the other tests call the functions directly. The
 * currency refresh writes global variables, so its test gives two of them a known wrong value
 * first.
 */
#include "app/shell/app_locales.h"
#include "app/shell/app_router.h"
#include "app/kit/currency_display.h"
#include "app/shell/navigation_shell.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

QList<AppLocale> tags(std::initializer_list<const char*> list) {
    QList<AppLocale> out;
    for (const char* tag : list) out.append(AppLocale::fromTag(QString::fromLatin1(tag)));
    return out;
}

// `chosen` is the user's own choice, with nullopt for none, and `system` lists the device's
// locales in order of preference. Copies of a case share the list's backing array, which lasts
// because the table has static storage; a case built inside a function would leave such copies
// dangling.
struct LocaleCase {
    const char* name;
    std::optional<const char*> chosen;
    std::initializer_list<const char*> system;
    const char* expected;
};

// A choice by the user wins: "pt" beats a system "de". Otherwise an exact match anywhere in the
// list beats an earlier match by language alone: for xx, pt_BR, de the answer is "de", although
// pt_BR could have given "pt". Country comes after language, so xx_SG gives "zh_SG", and "en" is
// the last resort. For Chinese the script outranks the country: zh_Hans_HK gives "zh_SG".
const LocaleCase kLocaleCases[] = {
    {"exact", std::nullopt, {"de"}, "de"},
    {"languageAndCountryFallsToLanguage", std::nullopt, {"pt_BR"}, "pt"},
    {"chosenSimplifiedChinese", "zh_SG", {"de"}, "zh_SG"},
    {"chosenPortugueseWinsOverSystem", "pt", {"de"}, "pt"},
    {"traditionalByScriptAndTaiwan", std::nullopt, {"zh_Hant_TW"}, "zh"},
    {"mainlandToSimplified", std::nullopt, {"zh_CN"}, "zh_SG"},
    {"singaporeToSimplified", std::nullopt, {"zh_SG"}, "zh_SG"},
    {"malaysiaToSimplified", std::nullopt, {"zh_MY"}, "zh_SG"},
    {"hansScriptToSimplified", std::nullopt, {"zh_Hans_HK"}, "zh_SG"},
    {"bareChineseToTraditional", std::nullopt, {"zh"}, "zh"},
    {"deprecatedIndonesian", std::nullopt, {"in"}, "id"},
    {"deprecatedJavanese", std::nullopt, {"jw_ID"}, "jv"},
    {"laterExactMatchWinsOverLanguageOnly", std::nullopt, {"xx", "pt_BR", "de"}, "de"},
    {"unsupportedLanguageInSingaporeTakesCountry", std::nullopt, {"xx_SG"}, "zh_SG"},
    {"nothingMatchesFallsBackToEnglish", std::nullopt, {"xx_QQ"}, "en"},
    {"noSystemLocaleFallsBackToEnglish", std::nullopt, {}, "en"},
};

class LocaleResolutionTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleResolutionTest, ResolvesToSupportedLocale) {
    const auto& c = GetParam();
    // The chosen tag goes through parseLocaleTag, while the system tags are built with
    // AppLocale::fromTag, so the table exercises both ways in.
    const std::optional<AppLocale> chosen =
        c.chosen ? std::optional(parseLocaleTag(QString::fromLatin1(*c.chosen))) : std::nullopt;
    EXPECT_EQ(appLocaleFor(chosen, tags(c.system)).name().toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LocaleResolutionTest, testing::ValuesIn(kLocaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SupportedLocales, AreTheTwentySevenTagsInMapOrder) {
    const auto& locales = supportedAppLocales();
    // An assertion rather than an expectation, because the index 13 below is valid only if the
    // list is long enough. The positions are part of what is checked, so inserting a locale in
    // front of zh_SG breaks this test.
    ASSERT_EQ(locales.size(), 27);
    EXPECT_EQ(locales.first().name(), QStringLiteral("en"));
    EXPECT_EQ(locales[13], AppLocale(QStringLiteral("zh"), {}, QStringLiteral("SG")));
    EXPECT_EQ(locales.last().name(), QStringLiteral("ur"));
}

struct PrefixCase {
    const char* name;
    const char* text;
    const char* expected;
};

// The text is trimmed first. If nothing is left, or it equals the code "AUD", the symbol "A$" is
// used; otherwise the prefix is the trimmed text plus one blank, so "  澳元\t" becomes "澳元 ".
const PrefixCase kPrefixCases[] = {
    {"englishCodeGivesSymbol", "AUD", "A$"},
    {"translatedNameGivesNameAndBlank", "澳元", "澳元 "},
    {"blanksAreTrimmed", "  澳元\t", "澳元 "},
    {"blankOnlyGivesSymbol", "   ", "A$"},
    {"emptyGivesSymbol", "", "A$"},
};

class CurrencyPrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(CurrencyPrefixTest, FollowsTheCatalogueText) {
    const auto& c = GetParam();
    // The table holds non-ASCII text, so it is read as UTF-8; fromLatin1, used elsewhere here,
    // would garble it.
    EXPECT_EQ(currencyPrefix(QString::fromUtf8(c.text), QStringLiteral("A$"), QStringLiteral("AUD")).toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CurrencyPrefixTest, testing::ValuesIn(kPrefixCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CurrencyDisplay, WithoutCatalogueFallsBackToEnglishCodes) {
    // With "stale" in both globals, the checks below pass only if the refresh really wrote them,
    // even without a catalogue.
    audPricePrefix = usdPricePrefix = QStringLiteral("stale");
    refreshCurrencyDisplay(nullptr);
    EXPECT_EQ(audCurrencyText, QStringLiteral("AUD"));
    EXPECT_EQ(audPricePrefix, QStringLiteral("A$"));
    EXPECT_EQ(usdPricePrefix, QStringLiteral("US$"));
}

TEST(PublicPaths, AreMatchedExactly) {
    for (const char* path : {"/", "/login", "/register", "/about", "/dashboard", "/shop", "/profile"})
        EXPECT_TRUE(isPublicPath(QString::fromLatin1(path))) << path;
    // Each of these is close to a public path or plainly another one: a sub-path, another case, a
    // trailing slash, the empty string. None may match, so a new public page needs an entry of its
    // own.
    for (const char* path : {"/profile/edit", "/Profile", "/wallet", "/login/", "", "/user"})
        EXPECT_FALSE(isPublicPath(QString::fromLatin1(path))) << path;
}

TEST(CurrentTabIndex, FollowsThePathPrefix) {
    EXPECT_EQ(currentTabIndex(QStringLiteral("/dashboard")), 0);
    EXPECT_EQ(currentTabIndex(QStringLiteral("/shop")), 1);
    EXPECT_EQ(currentTabIndex(QStringLiteral("/profile")), 2);
    // A path without a tab of its own gives 0, the same as "/dashboard", so 0 alone does not prove
    // that the dashboard is open.
    EXPECT_EQ(currentTabIndex(QStringLiteral("/wallet")), 0);
}

}  // namespace
}  // namespace qm
