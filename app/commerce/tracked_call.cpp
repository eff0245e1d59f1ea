/*
 * Runs a call that others can await, and empties its slot at the end.
 */
#include "app/commerce/tracked_call.h"

namespace qm {

void TrackedCall::start(QCoro::Task<> call, const char* label) {
    const int generation = ++m_slot->generation;
    auto running = Shared<void>::run(std::move(call));
    if (running.isDone()) {
        m_slot->call.reset();
        return;
    }
    m_slot->call = running;
    detach(forget(m_slot, running, generation), label);
}

QCoro::Task<> TrackedCall::forget(std::weak_ptr<Slot> weak, Shared<void> call, int generation) {
    co_await call;
    // The weak pointer lets the owner go first; call 1 ending after a second start finds
    // generation 2 and leaves the slot.
    const auto slot = weak.lock();
    if (slot && slot->generation == generation) slot->call.reset();
}

}  // namespace qm
