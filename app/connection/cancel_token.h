#pragma once

#include "app/connection/once_callbacks.h"

namespace qm {

// Handed by the probe queue to a running task: cancelling it (group abort, queue time-out)
// runs the task's callbacks, which close its sockets at once.
class CancelToken {
public:
    using Callback = OnceCallbacks::Callback;
    using CallbackId = OnceCallbacks::Id;

    bool cancelled() const { return m_callbacks.fired(); }
    void cancel() { m_callbacks.fire(); }

    // On a cancelled token the callback runs at once and nothing is registered.
    CallbackId onCancel(Callback callback) { return m_callbacks.add(std::move(callback)); }
    void removeCancelCallback(CallbackId id) { m_callbacks.remove(id); }

private:
    OnceCallbacks m_callbacks;
};

}  // namespace qm
