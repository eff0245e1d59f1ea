#include "platform/toolkit/ui/animation_ticker.h"

#include <algorithm>

namespace qm::ui {

AnimationTicker& AnimationTicker::instance() {
    // Never destroyed: controllers owned by other statics (the active theme) end after it.
    static auto* ticker = new AnimationTicker;
    return *ticker;
}

int AnimationTicker::add(Callback callback) {
    const int id = m_nextId++;
    m_entries.push_back({id, std::move(callback)});
    if (!m_timer.isActive()) m_timer = Clock::instance().repeating(frameInterval, [this] { tick(); });
    return id;
}

void AnimationTicker::remove(int id) {
    std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
    if (m_entries.empty()) m_timer.cancel();
}

void AnimationTicker::tick() {
    const Millis now = Clock::instance().monotonic();
    // Callbacks may add or remove entries: run over a copy of the ids present now.
    std::vector<int> ids;
    ids.reserve(m_entries.size());
    for (const auto& e : m_entries) ids.push_back(e.id);
    for (int id : ids) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_entries.end()) continue;
        auto callback = it->callback;
        callback(now);
    }
}

}  // namespace qm::ui
