/*
 * Chooses a message's plural form in two steps: pluralCategory asks ICU's rules for the locale's
 * category of a count, and pluralForm combines that category with the forms the message really
 * has. The rules are kept in a cache shared by all threads.
 */
#include "app/l10n/plural_category.h"

#include "app/l10n/catalogue_texts.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <map>
#include <memory>
#include <mutex>

namespace qm {
namespace {

PluralCategory categoryOf(const icu::UnicodeString& keyword) {
    if (keyword == u"zero") return PluralCategory::Zero;
    if (keyword == u"one") return PluralCategory::One;
    if (keyword == u"two") return PluralCategory::Two;
    if (keyword == u"few") return PluralCategory::Few;
    if (keyword == u"many") return PluralCategory::Many;
    return PluralCategory::Other;
}

// Building the rules parses ICU's data, so each locale's rules are made once.
const icu::PluralRules* rulesFor(const QString& localeName) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<icu::PluralRules>> cache;
    // The lock covers lookup and creation. The pointer returned stays valid after it is released,
    // since entries are not erased or replaced.
    const std::lock_guard lock(mutex);
    // A new entry starts as null and stays null if ICU fails, so a failing locale is not tried
    // again and its counts get Other.
    auto [it, inserted] = cache.try_emplace(localeName);
    if (inserted) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale(localeName.toUtf8().constData()), status));
        if (U_SUCCESS(status)) it->second = std::move(rules);
    }
    return it->second.get();
}

// A form is missing when its view has no data pointer; a form that is present but empty still
// counts.
bool holds(std::u16string_view text) { return text.data() != nullptr; }

}  // namespace

PluralCategory pluralCategory(const QString& localeName, double count) {
    const icu::PluralRules* rules = rulesFor(localeName);
    return rules ? categoryOf(rules->select(count)) : PluralCategory::Other;
}

std::u16string_view pluralForm(const PluralForms& forms, std::u16string_view other, double count,
                               PluralCategory category) {
    // Exact counts go before the category: Japanese puts 1 in Other, yet a message with a one form
    // shows it. Russian 21 matches none of these and reaches the one form through its category.
    if (count == 0 && holds(forms.zero)) return forms.zero;
    if (count == 1 && holds(forms.one)) return forms.one;
    if (count == 2 && holds(forms.two)) return forms.two;
    switch (category) {
    case PluralCategory::Zero: return holds(forms.zero) ? forms.zero : other;
    case PluralCategory::One: return holds(forms.one) ? forms.one : other;
    case PluralCategory::Two:
        if (holds(forms.two)) return forms.two;
        return holds(forms.few) ? forms.few : other;
    case PluralCategory::Few: return holds(forms.few) ? forms.few : other;
    case PluralCategory::Many: return holds(forms.many) ? forms.many : other;
    case PluralCategory::Other: break;
    }
    return other;
}

}  // namespace qm
