#pragma once

#include "common/clock.h"
#include "platform/toolkit/ui/animate.h"

#include <QColor>
#include <QObject>

namespace qm::ui {

class AnimationController;

// A colour that moves to a new target over a duration; read value() when painting.
class AnimatedColor : public QObject {
    Q_OBJECT
public:
    explicit AnimatedColor(QColor initial = {}, QObject* parent = nullptr);

    void start(const QColor& target, Millis duration);
    void start(const QColor& target, Millis duration, Animate animate) {
        start(target, animate == Animate::Yes ? duration : Millis(0));
    }
    QColor value() const;
    QColor target() const { return m_to; }

Q_SIGNALS:
    void changed();

private:
    AnimationController* m_controller;
    QColor m_from;
    QColor m_to;
};

}  // namespace qm::ui
