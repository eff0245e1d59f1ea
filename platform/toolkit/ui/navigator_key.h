#pragma once

#include <QPointer>
#include <QWidget>

namespace qm::ui {

// A process-wide handle on a navigator: code with no view of its own reaches the
// navigator's context through it (none until the navigator is built, or after it went).
class NavigatorKey {
public:
    QWidget* currentContext() const { return m_context; }
    void attach(QWidget* navigator) { m_context = navigator; }

private:
    QPointer<QWidget> m_context;
};

}  // namespace qm::ui
