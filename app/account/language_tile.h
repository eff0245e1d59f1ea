#pragma once

class QString;
class QWidget;

namespace qm {

class AppLocalizations;
class ListTile;
class SettingsStore;

// The profile's language tile: "Language" over the name of the language in use, which it
// follows; a tap opens the picker. `texts` is the catalogue of the page it is built for.
ListTile* languageTile(SettingsStore* store, const AppLocalizations& texts);

// The name shown for the store's language: its native name, or "System Default" without a
// store or for a code the app does not offer.
QString languageNameFor(const SettingsStore* store, const QString& systemDefault);

// The picker sheet: "System Default" and the 27 languages; a choice is stored (the system
// row removes the choice) and closes the sheet.
void showLanguagePicker(QWidget* context, SettingsStore* store);

}  // namespace qm
