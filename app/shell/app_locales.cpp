/*
 * Works out the language to show from a chosen locale or the desktop's list. appLocaleFor is the
 * entry: it asks resolveAppLocale about the first preferred locale and, without an answer, lets
 * matchSupportedLocale search the whole list. The supported locales are parsed once from the
 * language table, and their order matters, since earlier entries win ties and the first is the
 * last resort.
 */
#include "app/shell/app_locales.h"

#include <QLocale>

namespace qm {

AppLocale parseLocaleTag(const QString& tag) {
    // There is at least one part, even for an empty tag. The second is taken as the country, so a
    // tag with a script does not belong here.
    const QStringList parts = tag.split(QLatin1Char('_'));
    if (parts.size() == 1) return AppLocale(parts[0]);
    return AppLocale(parts[0], {}, parts[1]);
}

const QList<AppLocale>& supportedAppLocales() {
    static const QList<AppLocale> locales = [] {
        QList<AppLocale> list;
        for (const auto& [tag, name] : languageNativeNames()) list.append(parseLocaleTag(tag));
        return list;
    }();
    return locales;
}

std::optional<AppLocale> resolveAppLocale(const std::optional<AppLocale>& locale, const QList<AppLocale>&) {
    if (!locale) return std::nullopt;
    if (locale->canonicalLanguageCode() != QLatin1String("zh")) return std::nullopt;
    const QString script = locale->scriptCode().toLower();
    const QString country = locale->canonicalCountryCode().toUpper();
    // Either sign is enough: zh_Hans gives zh_SG by script, zh_MY by country, while zh_TW and a
    // bare zh give zh.
    const bool simplified = script == QLatin1String("hans") || country == QLatin1String("CN") ||
                            country == QLatin1String("SG") || country == QLatin1String("MY");
    return simplified ? AppLocale(QStringLiteral("zh"), {}, QStringLiteral("SG")) : AppLocale(QStringLiteral("zh"));
}

namespace {

bool sameLanguage(const AppLocale& a, const AppLocale& b) {
    return a.canonicalLanguageCode() == b.canonicalLanguageCode();
}
bool sameScript(const AppLocale& a, const AppLocale& b) { return a.scriptCode() == b.scriptCode(); }
bool sameCountry(const AppLocale& a, const AppLocale& b) {
    return a.canonicalCountryCode() == b.canonicalCountryCode();
}

}  // namespace

AppLocale matchSupportedLocale(const QList<AppLocale>& preferred, const QList<AppLocale>& supported) {
    if (supported.isEmpty()) return AppLocale(QStringLiteral("en"));
    std::optional<AppLocale> languageMatch;
    std::optional<AppLocale> countryMatch;
    for (qsizetype i = 0; i < preferred.size(); ++i) {
        const AppLocale& wanted = preferred[i];
        for (const auto& s : supported)
            if (sameLanguage(s, wanted) && sameScript(s, wanted) && sameCountry(s, wanted)) return s;
        // Without this test, wanted zh_TW against zh and zh_Hant_TW would take zh here, as both
        // scripts are empty, before the country could pick zh_Hant_TW.
        if (!wanted.scriptCode().isEmpty())
            for (const auto& s : supported)
                if (sameLanguage(s, wanted) && sameScript(s, wanted)) return s;
        if (!wanted.countryCode().isEmpty())
            for (const auto& s : supported)
                if (sameLanguage(s, wanted) && sameCountry(s, wanted)) return s;
        // Kept from an earlier preferred locale; this one had its chance at a closer match above.
        if (languageMatch) return *languageMatch;
        for (const auto& s : supported) {
            if (!sameLanguage(s, wanted)) continue;
            // With de_AT then de_DE preferred, and de and de_DE supported, de is held back for one
            // round so that de_DE can match exactly.
            const bool nextDiffers = i + 1 >= preferred.size() || !sameLanguage(preferred[i + 1], wanted);
            if (i == 0 && nextDiffers) return s;
            languageMatch = s;
            break;
        }
        if (!countryMatch && !wanted.countryCode().isEmpty())
            for (const auto& s : supported)
                if (sameCountry(s, wanted)) {
                    countryMatch = s;
                    break;
                }
    }
    if (languageMatch) return *languageMatch;
    if (countryMatch) return *countryMatch;
    return supported.first();
}

AppLocale appLocaleFor(const std::optional<AppLocale>& chosen, const QList<AppLocale>& systemPreferred,
                       const QList<AppLocale>& supported) {
    // A chosen locale replaces the system list, so when it is unsupported the system's languages
    // are not tried.
    const QList<AppLocale> preferred = chosen ? QList<AppLocale>{*chosen} : systemPreferred;
    const std::optional<AppLocale> first = preferred.isEmpty() ? std::nullopt : std::optional(preferred.first());
    if (auto resolved = resolveAppLocale(first, supported)) return *resolved;
    return matchSupportedLocale(preferred, supported);
}

QList<AppLocale> systemPreferredLocales() {
    QList<AppLocale> locales;
    // uiLanguages() writes tags with hyphens, as in en-US, which parseLocaleTag would not split.
    for (const QString& tag : QLocale::system().uiLanguages()) locales.append(AppLocale::fromTag(tag));
    return locales;
}

}  // namespace qm
