#pragma once

#include "app/l10n/app_locale.h"
#include "app/l10n/catalogue_delegate.h"

#include <QObject>

#include <memory>

class QWidget;

namespace qm {

class AppLocalizations;

// Holds the app's locale and the catalogue loaded for it, for the widgets under its owner.
// A change of locale loads the new language's catalogue, writes the app in that language's
// font families, lays the owner's widgets out in its direction and sends each of them
// QEvent::LanguageChange, on which a page rebuilds its texts from catalogueOf().
class LocalizationScope : public QObject {
    Q_OBJECT
public:
    explicit LocalizationScope(QWidget* owner);
    ~LocalizationScope() override;

    const AppLocale& locale() const { return m_locale; }
    const AppLocalizations* catalogue() const { return m_catalogue.get(); }

    // Loads only when the locale differs from the current one. An unsupported locale leaves
    // the scope without a catalogue, as no loader takes it.
    void setLocale(const AppLocale& locale);

    // The nearest scope above the widget (owned by it or an ancestor), or none.
    static LocalizationScope* of(const QWidget* widget);

Q_SIGNALS:
    void changed();

private:
    QWidget* m_owner;
    CatalogueDelegate m_delegate;
    AppLocale m_locale;
    std::unique_ptr<AppLocalizations> m_catalogue;
};

// The catalogue of the scope above the widget, or none outside any scope.
const AppLocalizations* catalogueOf(const QWidget* widget);

// Arabic, Persian and Urdu are laid out right to left.
Qt::LayoutDirection layoutDirectionFor(const QString& languageCode);

}  // namespace qm
