#pragma once

#include "common/result.h"
#include "platform/toolkit/app_context.h"
#include "platform/toolkit/binary_messenger.h"
#include "platform/toolkit/plugin_registry.h"

#include <QLibrary>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace qm::toolkit {

// Hosts App: loads App's library, runs its default entry point with App's end of the
// messenger, and offers the view App draws into. The host talks to App over messenger().
class Engine {
public:
    explicit Engine(QString name);
    ~Engine();

    const QString& name() const { return m_name; }
    // The host's end; channels made on it reach App's channels of the same name.
    BinaryMessenger& messenger() { return m_hostMessenger; }
    PluginRegistry& plugins() { return m_plugins; }
    // The host shows it as its window content, which then owns it.
    QWidget* view() const { return m_view; }

    // Loads App and runs its entry point, once. Failures are logged and answered.
    Result<void> run();

    // $QM_APP_LIBRARY, else libquillmoor_app.so beside the executable.
    static QString appLibraryPath();

private:
    QString m_name;
    BinaryMessenger m_hostMessenger;
    BinaryMessenger m_appMessenger;
    PluginRegistry m_plugins;
    QPointer<QWidget> m_view;
    AppContext m_context;
    QLibrary m_library;
    bool m_ran = false;
};

}  // namespace qm::toolkit
