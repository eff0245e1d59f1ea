// A text a language lacks comes from English, whole, and a plural message it lacks takes the
// English forms under the English rules. Shown on the small catalogue in missing_texts/, whose
// Russian lacks some texts on purpose, so the rule stays tested once every real language is complete.
#include "app/l10n/app_localizations.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qm {
namespace {

struct Case {
    const char* what;
    QString actual;
    QString expected;
};

TEST(MissingTexts, ComeFromEnglish) {
    const CatalogueRu russian;
    const Case cases[] = {
        {"own text", russian.connect(), u"Подключиться"_s},
        {"missing text", russian.somethingWentWrong(), u"Something went wrong"_s},
        // Absent from the file altogether, with a value to insert.
        {"absent text", russian.logEntries(3), u"3 log entries"_s},
        {"missing plural, 0", russian.daysRemaining(0), u"Expired"_s},
        {"missing plural, 1", russian.daysRemaining(1), u"1 day remaining"_s},
        // Russian rules put 21 into "one", which would pick the English "1 day remaining".
        {"missing plural, 21", russian.daysRemaining(21), u"21 days remaining"_s},
        {"missing plural, 22", russian.daysRemaining(22), u"22 days remaining"_s},
        {"own plural, 21", russian.dayUnit(21), u"день"_s},
        {"own plural, 22", russian.dayUnit(22), u"дня"_s},
        {"own plural, 11", russian.dayUnit(11), u"дней"_s},
    };
    for (const Case& row : cases) EXPECT_EQ(row.actual, row.expected) << row.what;
    EXPECT_EQ(russian.localeName(), u"ru"_s);
}

}  // namespace
}  // namespace qm
