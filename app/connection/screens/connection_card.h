#pragma once

#include "app/connection/screens/connection_visual_state.h"
#include "app/connection/screens/tunnel_reading.h"
#include "common/clock.h"
#include "platform/toolkit/ui/animate.h"

#include <QAbstractButton>

namespace qm {

class ConnectionScene;

// The pill's text as it is drawn `width` wide: at most two lines, each within the width; a word
// longer than the width, and a rest beyond the second line, end in an ellipsis.
QStringList pillLines(const QString& text, const QFont& font, double width);

namespace ui { class AnimationController; }

// The big round connect button: the state's gradient ring around its scene, a pill with the
// state's text, and a slow breathing pulse while a start or stop is under way. A press runs
// the inputs' action, when there is one.
class ConnectionCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr Millis kPulseDuration{1050};
    static constexpr Millis kStyleDuration{350};
    static constexpr Millis kPillDuration{260};

    explicit ConnectionCard(ConnectionCardInputs inputs, QWidget* parent = nullptr);

    void setInputs(ConnectionCardInputs inputs, ui::Animate animate = ui::Animate::Yes);
    const ConnectionCardInputs& inputs() const { return m_inputs; }
    QuillmoorConnectionVisualState visualState() const { return m_state; }
    bool isPulsing() const;
    ConnectionScene* scene() const { return m_scene; }
    // The circle in this widget's coordinates, before the pulse scales it.
    QRectF circleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    class Pill;
    class Ink;
    class CircleClip;

    void updatePulse();
    void applyTheme();
    void layoutChildren();

    ConnectionCardInputs m_inputs;
    QuillmoorConnectionVisualState m_state;
    QuillmoorConnectionVisualState m_fromState;
    ConnectionScene* m_scene;
    CircleClip* m_clip;
    Pill* m_pill;
    Ink* m_ink;
    ui::AnimationController* m_pulse;
    ui::AnimationController* m_style;
};

}  // namespace qm
