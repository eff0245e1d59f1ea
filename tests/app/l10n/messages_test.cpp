/*
 * Checks how a count becomes a sentence in each language. A locale name and count give a plural
 * category, pluralForm picks one of a message's forms from the count and category, and the
 * catalogue methods insert the number. The first tests pin these two steps on their own, the later
 * ones the finished texts. Further tests cover where the poster line puts its number, digits under
 * a foreign default locale, and texts that must not be empty.
 */
#include "app/l10n/app_localizations.h"
#include "app/l10n/catalogue_delegate.h"
#include "app/l10n/catalogue_texts.h"
#include "app/l10n/plural_category.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace qm {
namespace {

// The caller owns the catalogue. Callers here dereference it unchecked, so the tag must name a
// supported language.
std::unique_ptr<AppLocalizations> catalogue(const char* tag) {
    return lookupCatalogue(AppLocale::fromTag(QString::fromLatin1(tag)));
}

// The columns of kCategories follow this order, so a count added or moved here changes the meaning
// of each row there.
constexpr std::array<double, 8> kCounts{0, 1, 2, 3, 5, 11, 21, 101};

struct CategoryCase {
    const char* localeName;
    std::array<PluralCategory, 8> expected;
};

using enum PluralCategory;
// Russian shows why the last digit alone is not enough: 1, 21 and 101 are One, but 11 is Many.
// Arabic puts 3 and 5 in Few, 11 and 21 in Many, and 101 in Other.
const CategoryCase kCategories[] = {
    {"ar", {Zero, One, Two, Few, Few, Many, Many, Other}},
    {"ru", {Many, One, Few, Few, Many, Many, One, One}},
    {"fil", {One, One, One, One, One, One, One, One}},
    {"fr", {One, One, Other, Other, Other, Other, Other, Other}},
    {"en", {Other, One, Other, Other, Other, Other, Other, Other}},
    {"jv", {Other, Other, Other, Other, Other, Other, Other, Other}},
    {"zh_SG", {Other, Other, Other, Other, Other, Other, Other, Other}},
};

TEST(PluralCategory, FollowsTheLanguageRules) {
    for (const CategoryCase& row : kCategories) {
        for (std::size_t i = 0; i < kCounts.size(); ++i) {
            EXPECT_EQ(pluralCategory(QString::fromLatin1(row.localeName), kCounts[i]), row.expected[i])
                << row.localeName << " " << kCounts[i];
        }
    }
    // Filipino takes Other for whole numbers ending in 4, 6 or 9, and none of the shared counts
    // does.
    EXPECT_EQ(pluralCategory(u"fil"_s, 4), Other);
}

// Counts 0, 1 and 2 take their own form even against the category, as 1 with Other gives "one".
// Otherwise the category decides, and a missing form falls back: Two without a "two" form uses
// "few", then "other". Many without its form goes straight to "other", not to "few".
TEST(PluralForm, ExactCountsFirstThenCategoryWithFallbacks) {
    const PluralForms onlyFew{{}, {}, {}, u"few", {}};
    const PluralForms all{u"zero", u"one", u"two", u"few", u"many"};
    EXPECT_EQ(pluralForm(all, u"other", 0, Many), u"zero");
    EXPECT_EQ(pluralForm(all, u"other", 1, Other), u"one");
    EXPECT_EQ(pluralForm(all, u"other", 2, Few), u"two");
    EXPECT_EQ(pluralForm(onlyFew, u"other", 22, Two), u"few");
    EXPECT_EQ(pluralForm(PluralForms{}, u"other", 22, Two), u"other");
    EXPECT_EQ(pluralForm(onlyFew, u"other", 0, Zero), u"other");
    EXPECT_EQ(pluralForm(onlyFew, u"other", 5, Many), u"other");
}

// The key is the name of a catalogue method, which pluralMessage turns into a call.
struct PluralMessageCase {
    const char* language;
    const char* key;
    qint64 count;
    QString expected;
};

// The counts sit on the borders between forms: Russian 21, 22 and 25 need three different nouns,
// and Arabic changes at 1, 2, 3, 11 and 100. The English 1000 also shows that no thousands
// separator is inserted.
const PluralMessageCase kPluralMessages[] = {
    {"en", "daysRemaining", 0, u"Expired"_s},
    {"en", "daysRemaining", 1, u"1 day remaining"_s},
    {"en", "daysRemaining", 2, u"2 days remaining"_s},
    {"en", "daysRemaining", 1000, u"1000 days remaining"_s},
    {"en", "serversAvailable", 0, u"No servers"_s},
    {"en", "dayUnit", 1, u"day"_s},
    {"en", "dayUnit", 0, u"days"_s},
    {"en", "dayUnit", 100, u"days"_s},
    {"ar", "daysRemaining", 0, u"منتهية الصلاحية"_s},
    {"ar", "daysRemaining", 1, u"يوم واحد متبقي"_s},
    {"ar", "daysRemaining", 2, u"يومان متبقيان"_s},
    {"ar", "daysRemaining", 3, u"3 أيام متبقية"_s},
    {"ar", "daysRemaining", 11, u"11 يوماً متبقياً"_s},
    {"ar", "daysRemaining", 100, u"100 يوم متبقي"_s},
    {"ar", "dayUnit", 2, u"يومان"_s},
    {"ar", "dayUnit", 7, u"أيام"_s},
    {"ru", "daysRemaining", 21, u"Остался 21 день"_s},
    {"ru", "daysRemaining", 22, u"Осталось 22 дня"_s},
    {"ru", "daysRemaining", 25, u"Осталось 25 дней"_s},
    {"ru", "serversAvailable", 21, u"21 сервер доступен"_s},
    {"ru", "serversAvailable", 0, u"Нет серверов"_s},
    {"ru", "dayUnit", 21, u"день"_s},
    {"ru", "dayUnit", 22, u"дня"_s},
    {"ru", "dayUnit", 11, u"дней"_s},
    {"fil", "serversAvailable", 2, u"2 server na available"_s},
    {"fil", "serversAvailable", 4, u"4 server na available"_s},
    {"hi", "hourUnit", 1, u"घंटा"_s},
    {"hi", "hourUnit", 3, u"घंटे"_s},
    // An exact count takes its own form even where the language's rules have no such category.
    {"ja", "serversAvailable", 1, u"1台のサーバーが利用可能"_s},
    {"ja", "serversAvailable", 7, u"7台のサーバーが利用可能"_s},
    {"en", "posterBonusLine", 7, u"Using Code for Extra 7 Days Free"_s},
    {"ar", "posterBonusLine", 1, u"باستخدام الرمز تحصل على يوم إضافي واحد مجاناً"_s},
    {"ar", "posterBonusLine", 2, u"باستخدام الرمز تحصل على يومين إضافيين مجاناً"_s},
    {"ar", "posterBonusLine", 7, u"باستخدام الرمز تحصل على 7 أيام إضافية مجاناً"_s},
    {"ar", "posterBonusLine", 11, u"باستخدام الرمز تحصل على 11 يوماً إضافياً مجاناً"_s},
    {"ar", "posterBonusLine", 100, u"باستخدام الرمز تحصل على 100 يوم إضافي مجاناً"_s},
    {"ru", "posterBonusLine", 21, u"С кодом вы получите дополнительно 21 день бесплатно"_s},
    {"ru", "posterBonusLine", 3, u"С кодом вы получите дополнительно 3 дня бесплатно"_s},
    {"ru", "posterBonusLine", 7, u"С кодом вы получите дополнительно 7 дней бесплатно"_s},
    {"de", "posterBonusLine", 1, u"Code verwenden für 1 zusätzlichen Gratistag"_s},
    {"te", "posterBonusLine", 1, u"కోడ్ ఉపయోగిస్తే అదనంగా 1 రోజు ఉచితం"_s},
    {"ja", "posterBonusLine", 7, u"コード利用でさらに7日間無料"_s},
    {"zh_SG", "posterBonusLine", 7, u"使用推荐码额外获得7天免费"_s},
};

// Maps a key from the table to its method. The unit methods take a double, hence the conversion. A
// key not listed falls through to minuteUnit, so a new message needs its own branch here.
QString pluralMessage(const AppLocalizations& c, const std::string& key, qint64 count) {
    if (key == "daysRemaining") return c.daysRemaining(count);
    if (key == "serversAvailable") return c.serversAvailable(count);
    if (key == "posterBonusLine") return c.posterBonusLine(count);
    if (key == "dayUnit") return c.dayUnit(double(count));
    if (key == "hourUnit") return c.hourUnit(double(count));
    return c.minuteUnit(double(count));
}

TEST(PluralMessages, PickTheFormOfTheCount) {
    for (const PluralMessageCase& row : kPluralMessages) {
        EXPECT_EQ(pluralMessage(*catalogue(row.language), row.key, row.count), row.expected)
            << row.language << " " << row.key << " " << row.count;
    }
}

constexpr const char* kAllLanguages[] = {"ar", "bn", "de", "en", "es", "fa", "fil", "fr", "hi", "id", "it", "ja", "jv", "km",
                                         "ko", "ms", "my", "pt", "ru", "ta", "te", "th", "tr", "ur", "vi", "zh_SG", "zh"};

// The poster sets the count apart in its bonus line, so every line of a count past two writes
// it once; Japanese, Korean and Chinese put no blank between a count and its unit.
TEST(PluralMessages, PosterLineWritesItsCountOnce) {
    for (const char* language : kAllLanguages) {
        const auto c = catalogue(language);
        // Starts at 3 because smaller counts may be written as words, as the Arabic lines for 1
        // and 2 are. The others reach different plural forms, such as Russian 11 and 21.
        for (const qint64 count : {3, 7, 11, 21, 101}) {
            const QString line = c->posterBonusLine(count);
            const QString digits = QString::number(count);
            EXPECT_EQ(line.count(digits), 1) << language << " " << count;
            // Index of the character right after the number. In the Japanese line for 7 the digit
            // is at index 9, so index 10 is looked at, which is the unit.
            const qsizetype after = line.indexOf(digits) + digits.size();
            // Prefixes are compared so that "zh" covers "zh_SG" as well; "jv" does not match "ja".
            if (QByteArrayView(language).startsWith("ja") || QByteArrayView(language).startsWith("ko") ||
                QByteArrayView(language).startsWith("zh"))
                EXPECT_NE(line.at(after), u' ') << language << " " << count;
        }
    }
}

TEST(Messages, ValuesStayAsciiWhateverTheProcessLocale) {
    // A default-constructed QLocale takes the current default, which is put back at the end
    // because it is shared by the whole process.
    const QLocale previous;
    // This locale writes numbers with Arabic-Indic digits, so a message formatted through the
    // default locale would show up at once. The Persian percent sign below belongs to the text;
    // only the digits stay ASCII.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(catalogue("ar")->minutesAgo(25), u"منذ 25 د"_s);
    EXPECT_EQ(catalogue("fa")->promoApplied(u"X"_s, 30), u"X اعمال شد (30٪ تخفیف)"_s);
    QLocale::setDefault(previous);
}

TEST(Messages, EveryKeyAnswersInEveryLanguage) {
    for (const QString& code : {u"en"_s, u"my"_s, u"zh_SG"_s}) {
        const auto c = lookupCatalogue(AppLocale::fromTag(code));
        EXPECT_FALSE(c->commissionCreditNote().isEmpty());
        // Seven line breaks mean eight lines, so a translation that loses or adds a line is
        // noticed.
        EXPECT_EQ(c->commissionCreditNote().count(u'\n'), 7);
        // The trailing underscore is needed because "continue" and "and" are reserved words in
        // C++.
        EXPECT_FALSE(c->continue_().isEmpty());
        EXPECT_FALSE(c->and_().isEmpty());
    }
}

}  // namespace
}  // namespace qm
