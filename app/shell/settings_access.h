#pragma once

#include "platform/toolkit/ui/platform_brightness.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace qm {

namespace ui { class Provider; }

class KeyValueStore;
class SettingsStore;
class ApiTransport;

// What the shell reads of the settings store, in the shell's own types. Kept apart because
// the store's locale record and the catalogue's locale class share a name.
// Makes `host` provide a settings store over the preferences, made on first use.
ui::Provider* provideSettingsStore(QWidget* host, KeyValueStore& preferences, ApiTransport& transport);
// The nearest settings store above `context`, or null.
SettingsStore* lookUpSettingsStore(const QWidget* context);
QMetaObject::Connection connectSettingsChanged(SettingsStore* store, QObject* receiver, std::function<void()> slot);
// The chosen language as a tag such as "zh_SG"; none follows the system.
std::optional<QString> chosenLanguageTag(const SettingsStore& store);
ui::ThemeMode themeModeOf(const SettingsStore& store);
bool hasStoredConfig(const SettingsStore& store);

}  // namespace qm
