#pragma once

#include "app/kit/glue/haptic_feedback.h"
#include "common/clock.h"

#include <QWidget>

#include <functional>
#include <utility>

class QKeyEvent;

namespace qm {

// The kit's one rule for a tap, shared by every surface that takes taps (Tappable, RowList's
// rows and their targets). By pointer: a left press that begins on a thing and is released on
// that same thing; it shows pressed only while the pointer is over it. What counts as "on the
// thing" is the surface's to say. A press its owner cancels (the thing moved away under the
// pointer) taps nothing.
class TapRule {
public:
    void press() { m_tracking = m_inside = true; }
    // The pointer moved; answers whether the pressed look changed.
    bool move(bool inside) { return m_tracking && std::exchange(m_inside, inside) != inside; }
    // The press ends; answers whether it was a tap.
    bool release(bool inside) {
        const bool tap = m_tracking && inside;
        cancel();
        return tap;
    }
    void cancel() { m_tracking = m_inside = false; }

    bool isTracking() const { return m_tracking; }
    bool isPressed() const { return m_tracking && m_inside; }

private:
    bool m_tracking = false;  // a press that began on the thing is held, wherever the pointer is
    bool m_inside = false;
};

// By keyboard: Enter, Return or Space taps what has the focus; a key held down taps once.
enum class TapKey { none, tap, repeat };
TapKey tapKeyOf(const QKeyEvent& event);

// The one tap handler of the kit's tappable surfaces. A tap is a left press that starts and ends
// inside, or Enter, Return or Space while it has the focus; each gives its haptic, then fires once.
// A press that leaves before it is released does nothing.
class Tappable : public QWidget {
    Q_OBJECT
public:
    explicit Tappable(QWidget* parent = nullptr);

    static constexpr Millis kLongPress{500};

    // Without an action the surface takes no taps, no focus and keeps the usual cursor.
    void setOnTap(std::function<void()> onTap, TapFeedback feedback = TapFeedback::tap);
    // A left press held kLongPress over the surface runs `onLongPress`; its release is then no tap.
    void setOnLongPress(std::function<void()> onLongPress);
    bool isPressed() const { return m_rule.isPressed(); }

Q_SIGNALS:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Where a press counts as inside: the whole widget unless a subclass says less.
    virtual bool hitTest(const QPointF& position) const;

private:
    void movePointer(bool inside);
    void fire();
    bool takesPresses() const { return m_onTap || m_onLongPress; }

    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    Timer m_longPress;
    TapFeedback m_feedback = TapFeedback::tap;
    TapRule m_rule;
};

}  // namespace qm
