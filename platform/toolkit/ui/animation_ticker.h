#pragma once

#include "common/clock.h"

#include <QObject>

#include <vector>

namespace qm::ui {

// The one frame driver of every running animation. It ticks on qm::Clock, so a test
// steps animations with the virtual clock, and it holds a timer only while something runs.
class AnimationTicker {
public:
    static AnimationTicker& instance();

    using Callback = std::function<void(Millis now)>;
    // Registers a callback that runs on every frame until removed; answers its id.
    int add(Callback callback);
    void remove(int id);

    static constexpr Millis frameInterval{16};

private:
    void tick();

    struct Entry { int id; Callback callback; };
    std::vector<Entry> m_entries;
    int m_nextId = 1;
    Timer m_timer;
};

}  // namespace qm::ui
