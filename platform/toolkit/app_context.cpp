/*
 * Fills the engine's view through a stacked layout that is made on first use and emptied before
 * each new root.
 */
#include "platform/toolkit/app_context.h"

#include <QStackedLayout>
#include <QWidget>

namespace qm::toolkit {

AppContext::AppContext(BinaryMessenger& messenger, PluginRegistry& plugins, QWidget& view)
    : m_messenger(messenger), m_plugins(plugins), m_view(view) {}

void AppContext::setRootWidget(QWidget* root) const {
    auto* layout = qobject_cast<QStackedLayout*>(m_view.layout());
    if (!layout) layout = new QStackedLayout(&m_view);
    // takeAt() gives up the item but not its widget, so each needs its own delete.
    while (QLayoutItem* old = layout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    layout->addWidget(root);
}

}  // namespace qm::toolkit
