/*
 * Picks the fonts for a locale in two steps: Chinese is decided by country, other languages by a
 * fixed table, and a language in neither gets the Latin family alone. LocalizationScope::setLocale
 * puts the result on its owner and on the application font.
 */
#include "app/l10n/font_families.h"

#include <QHash>

namespace qm {

QStringList fontFamiliesFor(const AppLocale& locale) {
    static const QHash<QString, QString> scriptFamilies{
        {QStringLiteral("ar"), QStringLiteral("Noto Sans Arabic")},
        {QStringLiteral("fa"), QStringLiteral("Noto Sans Arabic")},
        {QStringLiteral("ur"), QStringLiteral("Noto Naskh Arabic")},
        {QStringLiteral("bn"), QStringLiteral("Noto Sans Bengali")},
        {QStringLiteral("hi"), QStringLiteral("Noto Sans Devanagari")},
        {QStringLiteral("ta"), QStringLiteral("Noto Sans Tamil")},
        {QStringLiteral("te"), QStringLiteral("Noto Sans Telugu")},
        {QStringLiteral("th"), QStringLiteral("Noto Sans Thai")},
        {QStringLiteral("my"), QStringLiteral("Noto Sans Myanmar")},
        {QStringLiteral("km"), QStringLiteral("Noto Sans Khmer")},
        {QStringLiteral("ja"), QStringLiteral("Noto Sans CJK JP")},
        {QStringLiteral("ko"), QStringLiteral("Noto Sans CJK KR")},
    };
    // Added last to every answer, so a script's own face is tried before it.
    const QString latin = QStringLiteral("Noto Sans");
    const QString language = locale.canonicalLanguageCode();
    // Chinese is absent from the table because its language code alone cannot choose the face:
    // country SG gives SC, another or no country gives TC.
    if (language == u"zh") {
        const bool simplified = locale.canonicalCountryCode() == u"SG";
        return {simplified ? QStringLiteral("Noto Sans CJK SC") : QStringLiteral("Noto Sans CJK TC"), latin};
    }
    if (const auto family = scriptFamilies.constFind(language); family != scriptFamilies.cend()) return {*family, latin};
    return {latin};
}

}  // namespace qm
