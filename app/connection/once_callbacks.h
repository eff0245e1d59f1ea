#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qm {

// A flag that goes up once and the callbacks that run when it does: the shared core of
// the probe abort handles. A failing callback does not stop the others.
class OnceCallbacks {
public:
    using Callback = std::function<void()>;
    using Id = std::uint64_t;

    bool fired() const { return m_fired; }

    // Registers `callback`, or runs it at once when already fired (then answers 0).
    Id add(Callback callback) {
        if (m_fired) {
            runGuarded(callback);
            return 0;
        }
        m_callbacks.emplace_back(++m_lastId, std::move(callback));
        return m_lastId;
    }

    void remove(Id id) {
        std::erase_if(m_callbacks, [id](const auto& entry) { return entry.first == id; });
    }

    // Runs the callbacks in order over a copy, so they may add or remove others meanwhile.
    void fire() {
        if (m_fired) return;
        m_fired = true;
        const auto callbacks = std::exchange(m_callbacks, {});
        for (const auto& entry : callbacks) runGuarded(entry.second);
    }

private:
    static void runGuarded(const Callback& callback) {
        try {
            callback();
        } catch (...) {
        }
    }

    bool m_fired = false;
    Id m_lastId = 0;
    std::vector<std::pair<Id, Callback>> m_callbacks;
};

}  // namespace qm
