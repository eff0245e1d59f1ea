/*
 * Moves a value between 0 and 1 over time and signals each change. The run methods lead to
 * start(), which registers with the shared ticker, and onTick() then derives the value from the
 * time elapsed. A run that reaches its end, or is cut short by stop() or setValue(), goes through
 * settle(), which emits settled() and releases those awaiting whenSettled(). Starting a run over a
 * running one keeps the ticker entry and the pending completion, so awaiters then wait for the new
 * run.
 */
#include "platform/toolkit/ui/animation_controller.h"

#include "platform/toolkit/ui/animation_ticker.h"

#include <QCoreApplication>

#include <cmath>

namespace qm::ui {
namespace {
// Controllers in a run that ends; all live on the UI thread.
int runningCount = 0;
}  // namespace

bool AnimationController::anyRunning() { return runningCount > 0; }

AnimationController::AnimationController(Millis duration, QObject* parent)
    : QObject(parent), m_duration(duration) {}

AnimationController::~AnimationController() {
    // The ticker's callback holds `this`, so it has to be removed before the object goes. This
    // also takes the controller out of runningCount.
    stopTicking();
    // Awaiters resume once the deletion under way (often of a whole view tree) is over.
    if (auto* app = QCoreApplication::instance(); app && m_runAwaited) {
        // The lambda carries its own copy of the completion, because m_run is gone by the time the
        // event loop runs it.
        QMetaObject::invokeMethod(app, [run = m_run] { run.complete(); }, Qt::QueuedConnection);
    }
}

void AnimationController::setValue(double value) {
    // Read first, since stopTicking() clears the id that isAnimating() looks at.
    const bool wasRunning = isAnimating();
    stopTicking();
    m_repeat = false;
    value = std::clamp(value, 0.0, 1.0);
    if (value != m_value) {
        m_value = value;
        Q_EMIT valueChanged(m_value);
    }
    setStatus(m_value >= 1 ? Status::Completed : Status::Dismissed);
    // A jump ends the run it cuts short like stop() does.
    if (wasRunning) settle();
}

// A run from part way still takes the full duration: forward() from 0.5 is as long as from 0.
// animateTo() scales by distance instead.
void AnimationController::forward() { forward(m_value); }
void AnimationController::forward(double from) {
    m_repeat = false;
    start(from, 1, m_duration, Curve::linear());
}

void AnimationController::reverse() { reverse(m_value); }
void AnimationController::reverse(double from) {
    m_repeat = false;
    start(from, 0, m_reverseDuration.value_or(m_duration), Curve::linear());
}

void AnimationController::animateTo(double target, std::optional<Millis> duration, Curve curve) {
    m_repeat = false;
    target = std::clamp(target, 0.0, 1.0);
    // Keeps the speed constant when no duration is given: with m_duration at 200 ms, going from
    // 0.25 to 1 takes 150 ms.
    const Millis d = duration.value_or(
        Millis(std::llround(double(m_duration.count()) * std::abs(target - m_value))));
    start(m_value, target, d, std::move(curve));
}

void AnimationController::repeat(bool reverse) {
    m_repeat = true;
    m_repeatReverse = reverse;
    // With `reverse`, a value at 1 or already heading down runs to 0 first. Without it each leg
    // runs up to 1, beginning at 0 if the value is already there. The first leg lasts only its
    // share of m_duration: from 0.5 to 1 takes half.
    const double target = (reverse && (m_status == Status::Reverse || m_value >= 1)) ? 0 : 1;
    const double from = (!reverse && m_value >= 1) ? 0 : m_value;
    start(from, target, Millis(std::llround(double(m_duration.count()) * std::abs(target - from))), Curve::linear());
}

void AnimationController::stop() {
    m_repeat = false;
    // With nothing running there is no run to end, so settled() is not emitted.
    if (!m_tickerId) return;
    stopTicking();
    settle();
}

QCoro::Task<> AnimationController::whenSettled() {
    if (!isAnimating()) co_return;
    // A local copy, because settle() replaces m_run and the controller may be deleted before this
    // coroutine resumes.
    const Shared<void> run = m_run;
    m_runAwaited = true;
    co_await run;
}

void AnimationController::settle() {
    // A run started by a `settled` slot gets a new completion; this run's awaiters resume
    // last, and may delete the controller.
    const Shared<void> run = std::exchange(m_run, Shared<void>());
    m_runAwaited = false;
    Q_EMIT settled();
    run.complete();
}

void AnimationController::start(double from, double target, Millis duration, Curve curve) {
    m_from = std::clamp(from, 0.0, 1.0);
    m_to = target;
    m_runDuration = duration;
    m_curve = std::move(curve);
    m_startedAt = Clock::instance().monotonic();
    if (m_value != m_from) {
        m_value = m_from;
        Q_EMIT valueChanged(m_value);
    }
    setStatus(m_to >= m_from ? Status::Forward : Status::Reverse);
    // A run without time or distance needs no ticker: one onTick() at its due time gives t = 1 and
    // finishes it within this call.
    if (duration.count() <= 0 || m_from == m_to) {
        onTick(m_startedAt + duration);
        if (!m_tickerId) return;
    }
    if (!m_tickerId) m_tickerId = AnimationTicker::instance().add([this](Millis now) { onTick(now); });
    updateRunning();
}

void AnimationController::onTick(Millis now) {
    const double elapsed = double((now - m_startedAt).count());
    // Capped at 1 so that a late tick lands on the target: 210 ms into a 200 ms run counts as 1. A
    // run of zero length counts as done, which also avoids dividing by zero.
    const double t = m_runDuration.count() <= 0 ? 1.0 : std::min(1.0, elapsed / double(m_runDuration.count()));
    const double value = m_from + (m_to - m_from) * m_curve.transform(t);
    if (value != m_value) {
        m_value = value;
        Q_EMIT valueChanged(m_value);
    }
    if (t < 1) return;
    if (m_repeat && m_runDuration.count() > 0) {
        // The next leg starts where this one was due to end, so legs never drift.
        m_startedAt += m_runDuration;
        const double next = m_repeatReverse ? m_from : 0;
        m_from = m_repeatReverse ? m_to : 0;
        m_to = m_repeatReverse ? next : 1;
        // Only the first leg may be shortened. Later ones read m_duration afresh, so setDuration()
        // takes effect at the next turn.
        m_runDuration = m_duration;
        setStatus(m_to >= m_from ? Status::Forward : Status::Reverse);
        if (!m_repeatReverse && m_value != 0) {
            m_value = 0;
            Q_EMIT valueChanged(m_value);
        }
        return;
    }
    stopTicking();
    // A run that stops between the ends, such as animateTo(0.5), keeps its Forward or Reverse
    // status.
    setStatus(m_value >= 1 ? Status::Completed : m_value <= 0 ? Status::Dismissed : m_status);
    settle();
}

void AnimationController::setStatus(Status status) {
    // The new status is stored before the signal, so slots that read status() see it, and setting
    // the same status again emits nothing.
    if (std::exchange(m_status, status) != status) Q_EMIT statusChanged(status);
}

void AnimationController::stopTicking() {
    if (m_tickerId) AnimationTicker::instance().remove(std::exchange(m_tickerId, 0));
    updateRunning();
}

// m_counted remembers whether this controller is in runningCount, so repeated calls do not count
// it twice. When forward() takes over from an endless run, start() calls this and the controller
// joins the count.
void AnimationController::updateRunning() {
    const bool running = m_tickerId != 0 && !m_repeat;
    if (std::exchange(m_counted, running) != running) runningCount += running ? 1 : -1;
}

}  // namespace qm::ui
