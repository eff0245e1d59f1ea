/*
 * Finds a message in a language's tables, turns to English where the language lacks it, and puts
 * the values in place of their markers. Keys index the tables directly with no range check, so
 * they must come from the same numbering as the tables.
 */
#include "app/l10n/catalogue_texts.h"

#include "app/l10n/plural_category.h"

namespace qm {
namespace {

// The string points at the view's characters without copying them, so they must outlive it.
QString rawText(std::u16string_view text) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

// Tests the pointer, not the length: a text that is an empty literal counts as held and does not
// fall back to English.
bool holds(std::u16string_view text) { return text.data() != nullptr; }

const CatalogueTexts& textsHolding(const CatalogueTexts& texts, int key) {
    return holds(texts.messages[key]) ? texts : kEnglishCatalogueTexts;
}

// With two values, U+E001 inserts the second. A marker without a value is copied as it stands, and
// inserted values are not searched for markers.
QString compose(std::u16string_view pattern, std::initializer_list<QString> values) {
    QString out;
    out.reserve(qsizetype(pattern.size()) + 16);
    for (const char16_t ch : pattern) {
        const auto index = std::size_t(ch - kFirstValueMarker);
        if (ch >= kFirstValueMarker && index < values.size())
            out += values.begin()[index];
        else
            out += QChar(ch);
    }
    return out;
}

}  // namespace

QString constantMessage(const CatalogueTexts& texts, int key) {
    return rawText(textsHolding(texts, key).messages[key]);
}

QString composedMessage(const CatalogueTexts& texts, int key, std::initializer_list<QString> values) {
    return compose(textsHolding(texts, key).messages[key], values);
}

QString pluralMessage(const CatalogueTexts& texts, const QString& localeName, int key, int pluralKey,
                      double count, std::initializer_list<QString> values) {
    // This one test settles the text, the forms and the rules together, so English forms are not
    // picked by another language's plural rules.
    const bool own = holds(texts.messages[key]);
    const CatalogueTexts& source = own ? texts : kEnglishCatalogueTexts;
    const PluralForms& forms = source.plurals[pluralKey];
    const std::u16string_view other = source.messages[key];
    const PluralCategory category = pluralCategory(own ? localeName : QStringLiteral("en"), count);
    return compose(pluralForm(forms, other, count, category), values);
}

}  // namespace qm
