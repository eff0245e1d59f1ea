#pragma once

#include "common/async.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace qm {

// A call that others wait for while it runs: the sheet's order creation, or the one call
// that can move money. Once the call ends it is forgotten, unless a newer one took its place.
class TrackedCall {
public:
    void start(QCoro::Task<> call, const char* label);
    // The call under way, to await; none when none runs.
    std::optional<Shared<void>> running() const { return m_slot->call; }
    bool isRunning() const { return m_slot->call.has_value(); }

private:
    struct Slot {
        std::optional<Shared<void>> call;
        int generation = 0;
    };
    static QCoro::Task<> forget(std::weak_ptr<Slot> slot, Shared<void> call, int generation);

    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};

}  // namespace qm
