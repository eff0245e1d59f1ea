#pragma once

#include <QString>

#include <string_view>

namespace qm {

struct PluralForms;

enum class PluralCategory { Zero, One, Two, Few, Many, Other };

// The CLDR plural category of `count` in the locale ("zh_SG" falls back to "zh"; a
// language without rules, such as jv, always gives Other).
PluralCategory pluralCategory(const QString& localeName, double count);

// The form a message shows: an exact 0, 1 or 2 takes the zero, one or two form when the
// message has it; otherwise the category's form, where two falls back to few and every
// missing form to `other`.
std::u16string_view pluralForm(const PluralForms& forms, std::u16string_view other, double count,
                               PluralCategory category);

}  // namespace qm
