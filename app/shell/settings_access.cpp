/*
 * Lets the shell provide, find, watch and read the settings store through free functions, so its
 * callers need only forward declarations. The readers turn the store's own locale and theme types
 * into a tag string and the toolkit's enum.
 */
#include "app/shell/settings_access.h"

#include "app/service/settings_store.h"
#include "app/shell/kit/provider_lookups.h"

namespace qm {

ui::Provider* provideSettingsStore(QWidget* host, KeyValueStore& preferences, ApiTransport& transport) {
    // The factory holds references and may run long after this call, so preferences and transport
    // must still be alive then.
    return ui::provide<SettingsStore>(host, [&preferences, &transport] { return new SettingsStore(preferences, transport); });
}

SettingsStore* lookUpSettingsStore(const QWidget* context) { return findSettingsStore(context); }

QMetaObject::Connection connectSettingsChanged(SettingsStore* store, QObject* receiver, std::function<void()> slot) {
    // Qt drops the connection when receiver is destroyed, so the slot may use it freely.
    return QObject::connect(store, &SettingsStore::changed, receiver, std::move(slot));
}

std::optional<QString> chosenLanguageTag(const SettingsStore& store) {
    const auto& locale = store.locale();
    if (!locale) return std::nullopt;
    // Language zh with region SG gives zh_SG; with an empty region it gives zh, without the
    // underscore.
    return locale->region.isEmpty() ? locale->language : locale->language + QLatin1Char('_') + locale->region;
}

ui::ThemeMode themeModeOf(const SettingsStore& store) {
    // There is no default label, so the compiler can warn when a new mode has no case here.
    switch (store.themeMode()) {
    case ThemeMode::light: return ui::ThemeMode::light;
    case ThemeMode::dark: return ui::ThemeMode::dark;
    case ThemeMode::system: break;
    }
    return ui::ThemeMode::system;
}

bool hasStoredConfig(const SettingsStore& store) {
    const auto& config = store.encodedConfig();
    // A stored but empty configuration counts as none.
    return config && !config->isEmpty();
}

}  // namespace qm
