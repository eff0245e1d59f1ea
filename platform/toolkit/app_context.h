#pragma once

#include "platform/toolkit/binary_messenger.h"
#include "platform/toolkit/plugin_registry.h"

class QWidget;

namespace qm::toolkit {

// What the engine hands App's entry point: App's end of the messenger, the host's
// platform plugins and the view the host shows.
class AppContext {
public:
    AppContext(BinaryMessenger& messenger, PluginRegistry& plugins, QWidget& view);

    BinaryMessenger& messenger() const { return m_messenger; }
    PluginRegistry& plugins() const { return m_plugins; }

    // Makes `root` App's root view: it fills the engine's view, which owns it from now on
    // and deletes the root before it.
    void setRootWidget(QWidget* root) const;

private:
    BinaryMessenger& m_messenger;
    PluginRegistry& m_plugins;
    QWidget& m_view;
};

}  // namespace qm::toolkit

// App's default entry point. The engine resolves it by this name in App's library and
// calls it once on the UI thread; nothing may be thrown out of it.
extern "C" void qm_app_main(qm::toolkit::AppContext* context);
