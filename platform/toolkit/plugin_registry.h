#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

namespace qm::toolkit {

// Platform services the host offers App (clipboard, URL launcher, ...), by name.
class PluginRegistry {
public:
    // Takes ownership; a plugin registered under a name already taken replaces the old one.
    void registerPlugin(const QString& name, std::unique_ptr<QObject> plugin);

    // Nothing when no plugin of that name (and, for the typed form, of that class) is registered.
    QObject* plugin(const QString& name) const;
    template <class T>
    T* plugin(const QString& name) const {
        return qobject_cast<T*>(plugin(name));
    }

private:
    std::map<QString, std::unique_ptr<QObject>> m_plugins;
};

}  // namespace qm::toolkit
