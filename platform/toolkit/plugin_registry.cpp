/*
 * Owns plugins by name; a pointer from plugin() is valid only until that name is registered again
 * or the registry goes.
 */
#include "platform/toolkit/plugin_registry.h"

namespace qm::toolkit {

void PluginRegistry::registerPlugin(const QString& name, std::unique_ptr<QObject> plugin) {
    m_plugins.insert_or_assign(name, std::move(plugin));
}

QObject* PluginRegistry::plugin(const QString& name) const {
    const auto it = m_plugins.find(name);
    return it == m_plugins.end() ? nullptr : it->second.get();
}

}  // namespace qm::toolkit
