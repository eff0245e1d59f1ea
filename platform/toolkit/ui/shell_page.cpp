/*
 * Puts a shell's frame and tabs on the router's stack as one page, which closes the tab pages when
 * it closes.
 */
#include "platform/toolkit/ui/shell_page.h"

#include "platform/toolkit/ui/tab_stack.h"

namespace qm::ui {

ShellPage::ShellPage(const ShellRoute* route, QWidget* parent)
    : Page(parent), m_route(route), m_tabs(new TabStack) {
    // Without a frame builder the tab stack itself is the frame.
    m_frame = route->buildFrame ? route->buildFrame(m_tabs) : m_tabs;
    m_frame->setParent(this);
}

void ShellPage::closed() {
    m_tabs->closeAll();
}

void ShellPage::resizeEvent(QResizeEvent*) {
    m_frame->setGeometry(rect());
}

}  // namespace qm::ui
