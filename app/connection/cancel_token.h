#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace qm {

// A flag that goes up once and the callbacks that run when it does. The probe queue hands
// one to each running task (cancelling it closes the task's sockets at once), and a batch of
// probes shares one: cancelling that drops the batch's queued probes and cancels its running
// ones. A cancelled token stays cancelled, so the next batch takes a new one.
class CancelToken {
public:
    using Callback = std::function<void()>;
    using CallbackId = std::uint64_t;

    bool cancelled() const { return m_cancelled; }

    // Runs the callbacks in order over a copy, so they may add or remove others meanwhile.
    // A callback that throws is logged and does not stop the others.
    void cancel();

    // On a cancelled token the callback runs at once, nothing is registered and the id is 0.
    CallbackId onCancel(Callback callback);
    // Every probe drops its callback when it ends, so a batch's token holds only the running
    // ones' and a removal costs little however many there are.
    void removeCancelCallback(CallbackId id);
    std::size_t callbackCount() const { return m_callbacks.size(); }

private:
    bool m_cancelled = false;
    CallbackId m_lastId = 0;
    std::map<CallbackId, Callback> m_callbacks;  // ids grow, so this is registration order
};

}  // namespace qm
