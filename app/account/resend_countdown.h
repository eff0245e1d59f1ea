#pragma once

#include "common/clock.h"

#include <QObject>

namespace qm {

// The wait before a code may be sent again: 60 seconds counted down once a second. While it
// is below 1 the resend link shows; the timer stops itself at the tick after it reached 0.
class ResendCountdown : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static constexpr int kSeconds = 60;

    void start();
    int seconds() const { return m_seconds; }
    bool isCounting() const { return m_seconds >= 1; }

Q_SIGNALS:
    void changed(int seconds);

private:
    void tick();

    int m_seconds = 0;
    Timer m_timer;
};

}  // namespace qm
