/*
 * Passes each call straight to the KeyValueStore it was given, with the key unchanged and nothing
 * cached here; the store is held by reference, so it must outlive this object.
 */
#include "app/service/preferences_store.h"

#include "app/service/key_value_store.h"

namespace qm {

PreferencesStore::PreferencesStore(KeyValueStore& store) : m_store(store) {}

std::optional<QString> PreferencesStore::getString(const QString& key) const { return m_store.getString(key); }

QCoro::Task<Result<void>> PreferencesStore::setString(QString key, QString text) {
    return m_store.setString(std::move(key), std::move(text));
}

QCoro::Task<Result<void>> PreferencesStore::setInt(QString key, qint64 value) { return m_store.setInt(std::move(key), value); }

QCoro::Task<Result<void>> PreferencesStore::remove(QString key) { return m_store.remove(std::move(key)); }

}  // namespace qm
