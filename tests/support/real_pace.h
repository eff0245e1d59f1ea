#pragma once

#include "common/clock.h"

#include <QElapsedTimer>
#include <QTest>

namespace qm::test {

// Runs the event loop (network included) until `done` holds, for at most 5 s of real time.
// Virtual time keeps pace with real time and never runs ahead of it: the loopback exchanges
// take real time, and a clock that raced on while a busy machine answered late cut them off
// at the clients' deadlines.
template <typename Predicate>
bool runAtRealPace(VirtualClock& clock, Predicate done) {
    QElapsedTimer timer;
    timer.start();
    Millis moved{0};
    while (!done() && timer.elapsed() < 5000) {
        QTest::qWait(2);
        const Millis real{timer.elapsed()};
        clock.advance(real - moved);
        moved = real;
    }
    return done();
}

}  // namespace qm::test
