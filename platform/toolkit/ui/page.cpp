/*
 * Drives a page one way from Created through Shown to Closed, so shown(), afterFirstFrame() and
 * closed() each run at most once.
 */
#include "platform/toolkit/ui/page.h"

#include <QEvent>
#include <QTimer>

namespace qm::ui {

Page::Page(QWidget* parent) : QWidget(parent) {}

// The subclass part is already destroyed here, so its closed() runs only if close() was called
// earlier.
Page::~Page() { close(); }

// The state changes before the hook, making a nested close() a no-op. A page never shown skips
// closed() but still emits pageClosed().
void Page::close() {
    if (m_state == State::Closed) return;
    const bool wasShown = m_state == State::Shown;
    m_state = State::Closed;
    if (wasShown) closed();
    Q_EMIT pageClosed();
}

void Page::setRouteState(const RouteState& state) {
    const bool changed = state.location != m_route.location;
    m_route = state;
    if (changed) routeStateChanged();
}

void Page::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_state != State::Created) return;
    m_state = State::Shown;
    shown();
}

bool Page::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() != QEvent::Paint || std::exchange(m_framed, true)) return handled;
    // After the first frame, not inside it: the hook may change what the frame shows.
    QTimer::singleShot(0, this, [this] {
        if (isStillShown()) afterFirstFrame();
    });
    return handled;
}

}  // namespace qm::ui
