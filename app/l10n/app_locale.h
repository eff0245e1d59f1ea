#pragma once

#include <QString>
#include <QStringView>

namespace qm {

// A locale as the app hands it to the catalogue: a language code with an optional script
// and country. The canonical forms replace deprecated codes with their preferred values;
// nothing else is mapped (Tagalog "tl" stays "tl", it does not become Filipino).
class AppLocale {
public:
    AppLocale() = default;
    AppLocale(QString languageCode, QString scriptCode = {}, QString countryCode = {});

    // Reads a tag such as "zh_Hant_TW" or "pt-BR": a four-letter part is the script, a two-letter
    // or three-digit part the country.
    static AppLocale fromTag(QStringView tag);

    const QString& languageCode() const { return m_language; }
    const QString& scriptCode() const { return m_script; }
    const QString& countryCode() const { return m_country; }

    QString canonicalLanguageCode() const;
    QString canonicalCountryCode() const;

    // The canonical codes present, joined by "_" ("sr_Latn_RS").
    QString name() const;

    bool operator==(const AppLocale&) const = default;

private:
    QString m_language;
    QString m_script;
    QString m_country;
};

}  // namespace qm
