#pragma once

#include "app/connection/once_callbacks.h"

namespace qm {

// Abort handle shared by a batch of probes. Aborting it drops the batch's queued probes and
// cancels its running ones; an aborted group stays aborted, so the next batch takes a new one.
class ProbeGroup {
public:
    using Callback = OnceCallbacks::Callback;
    using CallbackId = OnceCallbacks::Id;

    bool aborted() const { return m_callbacks.fired(); }
    void abort() { m_callbacks.fire(); }

    // On an aborted group the callback runs at once and nothing is registered.
    CallbackId onAbort(Callback callback) { return m_callbacks.add(std::move(callback)); }
    void removeAbortCallback(CallbackId id) { m_callbacks.remove(id); }

private:
    OnceCallbacks m_callbacks;
};

}  // namespace qm
