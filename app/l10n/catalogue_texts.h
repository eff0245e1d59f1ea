#pragma once

#include <QString>

#include <initializer_list>
#include <string_view>

namespace qm {

// The forms of a plural message besides "other", which lives in the message table.
// An empty view (null data) means the language does not hold that form.
struct PluralForms {
    std::u16string_view zero, one, two, few, many;
};

// One language's generated texts, indexed by message key. A null view is a text the
// language still lacks: the whole message then comes from English. Values stand in the
// texts as the private-use characters U+E000 + their index.
struct CatalogueTexts {
    const std::u16string_view* messages;
    const PluralForms* plurals;
};

extern const CatalogueTexts kEnglishCatalogueTexts;

inline constexpr char16_t kFirstValueMarker = 0xE000;

// The text of a message without values.
QString constantMessage(const CatalogueTexts& texts, int key);

// The text with each value inserted at its marker.
QString composedMessage(const CatalogueTexts& texts, int key, std::initializer_list<QString> values);

// The form that `count` selects in `localeName`, with its values inserted. A language that
// lacks the message answers with the English forms under the English rules, since those
// forms were written for them.
QString pluralMessage(const CatalogueTexts& texts, const QString& localeName, int key, int pluralKey,
                      double count, std::initializer_list<QString> values);

}  // namespace qm
