/*
 * Maps route paths to tab pages; showTab() builds a missing page, hands it the state and switches
 * to it.
 */
#include "platform/toolkit/ui/tab_stack.h"

#include "platform/toolkit/ui/page.h"

namespace qm::ui {

TabStack::TabStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("tab-stack"));
}

void TabStack::showTab(const Route& route, const RouteState& state) {
    Page* page = m_pages.value(route.path);
    if (!page) {
        page = route.build(state);
        m_pages.insert(route.path, page);
        addWidget(page);
    }
    // A kept page gets the state as well, so a revisit with another query reaches it.
    page->setRouteState(state);
    m_current = state;
    setCurrentWidget(page);
    Q_EMIT tabChanged(state);
}

void TabStack::closeAll() {
    for (auto* page : std::as_const(m_pages)) page->close();
}

}  // namespace qm::ui
