#pragma once

#include "app/kit/glue/haptic_feedback.h"
#include "common/clock.h"

#include <QWidget>

#include <functional>

namespace qm {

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
    bool isPressed() const { return m_pressed; }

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
    void setPressed(bool pressed);
    void fire();
    bool takesPresses() const { return m_onTap || m_onLongPress; }

    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    Timer m_longPress;
    TapFeedback m_feedback = TapFeedback::tap;
    bool m_pressed = false;   // held down over the surface
    bool m_tracking = false;  // a left press that began inside is held, wherever the pointer is
};

}  // namespace qm
