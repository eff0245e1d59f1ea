#pragma once

#include "common/clock.h"

#include <QObject>
#include <QPointer>
#include <deque>

namespace qm::ui {

class AnimationController;
class MessageBar;
class OverlayHost;

// Shows one floating bar at a time over the root: later bars wait until the bar on screen
// has left (after its duration, or when dismissed), then enter in turn.
class MessageBarHost : public QObject {
    Q_OBJECT
public:
    explicit MessageBarHost(OverlayHost* host);
    ~MessageBarHost() override;

    // Takes ownership of the bar.
    void show(MessageBar* bar);
    // Dismisses the bar on screen with its exit animation; the next queued bar follows.
    void hideCurrent();
    // Drops every queued bar and dismisses the one on screen.
    void clear();

    // The bar on screen that is not leaving, or null.
    MessageBar* current() const;
    void raiseBars();

Q_SIGNALS:
    void barShown(qm::ui::MessageBar* bar);
    void barHidden(qm::ui::MessageBar* bar);

private:
    void presentNext();
    void layoutBar();

    OverlayHost* m_host;
    std::deque<MessageBar*> m_queue;
    QPointer<MessageBar> m_current;
    AnimationController* m_presence;
    bool m_leaving = false;
    Timer m_timer;
};

}  // namespace qm::ui
