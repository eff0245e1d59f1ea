/*
 * Checks the way from a locale to its catalogue: the tag is parsed into an AppLocale, deprecated
 * codes are replaced, and lookupCatalogue picks the class. The delegate adds the question of
 * support and the error for locales without a catalogue.
 */
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace qm {
namespace {

struct LookupCase {
    AppLocale locale;
    QString localeName;
    const std::type_info& type;
};

// For Chinese the country decides and the script does not: SG gives zh_SG even with Hant, and the
// other countries here fall back to zh. The old codes "in" and "jw" reach id and jv, and a country
// such as BR is dropped.
const LookupCase kLookups[] = {
    {{u"en"_s, {}, u"US"_s}, u"en"_s, typeid(CatalogueEn)},
    {{u"zh"_s, {}, u"SG"_s}, u"zh_SG"_s, typeid(CatalogueZhSg)},
    {{u"zh"_s, u"Hans"_s, u"SG"_s}, u"zh_SG"_s, typeid(CatalogueZhSg)},
    {{u"zh"_s, u"Hant"_s, u"SG"_s}, u"zh_SG"_s, typeid(CatalogueZhSg)},
    {{u"zh"_s, u"Hans"_s, {}}, u"zh"_s, typeid(CatalogueZh)},
    {{u"zh"_s, {}, u"TW"_s}, u"zh"_s, typeid(CatalogueZh)},
    {{u"zh"_s, {}, u"HK"_s}, u"zh"_s, typeid(CatalogueZh)},
    {{u"zh"_s, {}, u"CN"_s}, u"zh"_s, typeid(CatalogueZh)},
    {{u"zh"_s}, u"zh"_s, typeid(CatalogueZh)},
    {{u"in"_s, {}, u"ID"_s}, u"id"_s, typeid(CatalogueId)},
    {{u"jw"_s}, u"jv"_s, typeid(CatalogueJv)},
    {{u"pt"_s, {}, u"BR"_s}, u"pt"_s, typeid(CataloguePt)},
    {{u"fil"_s, {}, u"PH"_s}, u"fil"_s, typeid(CatalogueFil)},
};

TEST(LookupCatalogue, PicksTheLanguageClass) {
    for (const LookupCase& row : kLookups) {
        const auto catalogue = lookupCatalogue(row.locale);
        // Must stop the test here, since the lines below dereference the pointer.
        ASSERT_TRUE(catalogue) << row.locale.name().toStdString();
        EXPECT_EQ(catalogue->localeName(), row.localeName);
        // typeid on the dereferenced pointer gives the class of the object itself, not the base
        // type it is held by.
        EXPECT_EQ(typeid(*catalogue), row.type) << row.locale.name().toStdString();
    }
}

// Catches a code that is listed as supported but lands on another language's catalogue.
TEST(LookupCatalogue, EverySupportedCodeHasItsClass) {
    for (const QString& code : supportedLanguageCodes()) {
        EXPECT_EQ(lookupCatalogue(AppLocale(code))->localeName(), code);
    }
}

TEST(CatalogueDelegate, SupportsOnlyTheCatalogueLanguages) {
    const CatalogueDelegate delegate;
    for (const char* tag : {"in-ID", "jw", "zh-Hant-TW", "fil"})
        EXPECT_TRUE(delegate.isSupported(AppLocale::fromTag(QString::fromLatin1(tag)))) << tag;
    // Tagalog stays apart from Filipino, and codes compare exactly.
    for (const char* tag : {"tl", "sr-Latn-RS", "iw", "sw", "EN", ""})
        EXPECT_FALSE(delegate.isSupported(AppLocale::fromTag(QString::fromLatin1(tag)))) << tag;
    EXPECT_FALSE(delegate.shouldReload(CatalogueDelegate()));
}

TEST(CatalogueDelegate, UnsupportedLocaleFailsWithItsName) {
    const CatalogueDelegate delegate;
    try {
        (void)delegate.load(AppLocale(u"sr"_s, u"Latn"_s, u"YU"_s));
        // Reached only if load returns; without it a missing exception would pass unnoticed.
        FAIL() << "loaded an unsupported locale";
    } catch (const UnsupportedLocaleError& error) {
        // Only the start of the message is fixed, so its ending may change freely.
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(u"AppLocalizations.delegate failed to load unsupported locale \"sr_Latn_YU\". "
                                    "This is likely an issue with the localizations generation tool."_s))
            << error.what();
    }
    EXPECT_THROW((void)lookupCatalogue(AppLocale(u"tl"_s)), UnsupportedLocaleError);
}

TEST(AppLocale, CanonicalFormsReplaceDeprecatedCodes) {
    // Language and country are replaced separately, and name() shows both: iw becomes he and DD
    // becomes DE.
    EXPECT_EQ(AppLocale(u"iw"_s, {}, u"DD"_s).name(), u"he_DE"_s);
    EXPECT_EQ(AppLocale(u"zh"_s, {}, u"BU"_s).canonicalCountryCode(), u"MM"_s);
    EXPECT_EQ(AppLocale(u"tl"_s).canonicalLanguageCode(), u"tl"_s);
    // Tags may use underscores or hyphens, and blanks around them are ignored. In "es-419" the
    // three digits are taken as the country, not as a script.
    EXPECT_EQ(AppLocale::fromTag(u" zh_Hant_TW "), AppLocale(u"zh"_s, u"Hant"_s, u"TW"_s));
    EXPECT_EQ(AppLocale::fromTag(u"es-419"), AppLocale(u"es"_s, {}, u"419"_s));
}

}  // namespace
}  // namespace qm
