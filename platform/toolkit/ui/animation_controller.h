#pragma once

#include "common/async.h"
#include "common/clock.h"
#include "platform/toolkit/ui/curve.h"

#include <QCoroTask>
#include <QObject>

namespace qm::ui {

// A value running between 0 and 1 over a duration, driven by the AnimationTicker.
// Views read value() when they paint; valueChanged() asks them to repaint.
class AnimationController : public QObject {
    Q_OBJECT
public:
    enum class Status { Dismissed, Forward, Reverse, Completed };

    explicit AnimationController(Millis duration, QObject* parent = nullptr);
    ~AnimationController() override;

    Millis duration() const { return m_duration; }
    void setDuration(Millis duration) { m_duration = duration; }
    // Duration of reverse runs; the forward duration when not set.
    void setReverseDuration(Millis duration) { m_reverseDuration = duration; }

    double value() const { return m_value; }
    Status status() const { return m_status; }
    bool isAnimating() const { return m_tickerId != 0; }
    // Whether any controller runs towards an end: endless runs (spinners, pulses) never settle
    // and are left out. Automation waits on it for a still window.
    static bool anyRunning();

    // Jumps to the value and stops.
    void setValue(double value);
    void forward();
    void forward(double from);
    void reverse();
    void reverse(double from);
    // Runs to the target over `duration` (the full duration scaled by the distance when none is given).
    void animateTo(double target, std::optional<Millis> duration = std::nullopt, Curve curve = Curve::linear());
    // Back and forth between 0 and 1 forever, until stop().
    void repeat(bool reverse = true);
    // Freezes the value where it is.
    void stop();

    // Completes when the current run ends or is stopped, at once when nothing runs, and from
    // the event loop when the controller is deleted first (awaiting code checks its guards).
    QCoro::Task<> whenSettled();

Q_SIGNALS:
    void valueChanged(double value);
    void statusChanged(qm::ui::AnimationController::Status status);
    void settled();

private:
    void start(double from, double target, Millis duration, Curve curve);
    void onTick(Millis now);
    void setStatus(Status status);
    void stopTicking();
    void settle();
    // Keeps this controller's share of anyRunning() in step with its run.
    void updateRunning();

    Millis m_duration;
    std::optional<Millis> m_reverseDuration;
    double m_value = 0;
    Status m_status = Status::Dismissed;
    int m_tickerId = 0;
    // The current run.
    double m_from = 0;
    double m_to = 0;
    Millis m_runDuration{0};
    Millis m_startedAt{0};
    Curve m_curve;
    bool m_repeat = false;
    bool m_repeatReverse = true;
    // Completed when the current run settles; each run has its own.
    Shared<void> m_run;
    bool m_runAwaited = false;
    bool m_counted = false;
};

}  // namespace qm::ui
