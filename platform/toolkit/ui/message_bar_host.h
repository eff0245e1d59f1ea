#pragma once

#include "common/clock.h"

#include <QLayout>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <deque>
#include <optional>

class QWidget;

namespace qm::ui {

class AnimationController;
class MessageBar;
class OverlayHost;

// Marks a widget that floating bars never cover while it is visible (a tab bar, a link under
// a form, a sheet's actions): a bar rises above it instead.
void keepClearOfMessageBars(QWidget* widget);
// Marks a widget that takes presses without taking the focus (a long-press target): bars move
// off it as off any control.
void setPressTarget(QWidget* widget, bool pressTarget);

// Where a bar of `size` floats in `area`, centred. Its usual place is as low as it can lie without
// covering one of `keepClear`, `gap` above the one it rises over (the bottom when none is free).
// When that place covers one of `controls`, the bar moves to the nearest place above, below or
// beside them that covers none, `gap` from them where there is room for it; with no such place,
// to the one covering the fewest.
QRectF messageBarRect(const QRectF& area, QSizeF size, const QList<QRectF>& keepClear, const QList<QRectF>& controls,
                      double gap);

// Shows one floating bar at a time over the root: later bars wait until the bar on screen
// has left (after its duration, or when dismissed), then enter in turn. While a bar shows it
// moves off the controls that appear, move or grow under it (a new page, a dialog). Where no
// place is free, the root's layout gives the bar a band at the bottom until it has left.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presentNext();
    void layoutBar();
    void releaseBand();

    OverlayHost* m_host;
    std::deque<MessageBar*> m_queue;
    QPointer<MessageBar> m_current;
    AnimationController* m_presence;
    bool m_leaving = false;
    bool m_layoutQueued = false;
    Timer m_timer;
    // The band the root's layout gives up for the bar, and the margins it had before.
    struct Band {
        QPointer<QLayout> layout;
        QMargins before;
    };
    std::optional<Band> m_band;
};

}  // namespace qm::ui
