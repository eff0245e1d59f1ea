#pragma once

#include "platform/toolkit/ui/route.h"

#include <QWidget>

namespace qm::ui {

// A routed page. It starts its timers and listeners in shown() and releases them in
// closed(); coroutines of the page check isStillShown() (or a QPointer) after each await.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget* parent = nullptr);
    ~Page() override;

    // True from the first show until the page is closed (also while another page covers it).
    bool isStillShown() const { return m_state == State::Shown; }
    // Called by whoever hosts the page when it leaves for good; runs closed() once.
    void close();

    // The location the page was entered at; a kept tab page sees each new visit's location.
    const RouteState& routeState() const { return m_route; }
    void setRouteState(const RouteState& state);

Q_SIGNALS:
    void pageClosed();

protected:
    virtual void shown() {}
    virtual void afterFirstFrame() {}
    virtual void closed() {}
    virtual void routeStateChanged() {}

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class State { Created, Shown, Closed };
    State m_state = State::Created;
    bool m_framed = false;
    RouteState m_route;
};

}  // namespace qm::ui
