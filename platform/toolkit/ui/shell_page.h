#pragma once

#include "platform/toolkit/ui/page.h"

namespace qm::ui {

class TabStack;

// The page of a shell route on the router's stack: the frame around the kept tab pages.
class ShellPage : public Page {
    Q_OBJECT
public:
    ShellPage(const ShellRoute* route, QWidget* parent = nullptr);

    const ShellRoute* route() const { return m_route; }
    TabStack* tabs() const { return m_tabs; }

protected:
    void closed() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const ShellRoute* m_route;
    TabStack* m_tabs;
    QWidget* m_frame;
};

}  // namespace qm::ui
