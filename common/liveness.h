#pragma once

#include <memory>

namespace qm {

// Tells a continuation whether the object that started it still exists.
class LifeWatch {
public:
    LifeWatch() = default;
    bool alive() const { return !m_life.expired(); }
    explicit operator bool() const { return alive(); }

private:
    friend class LifeToken;
    explicit LifeWatch(std::weak_ptr<const void> life) : m_life(std::move(life)) {}
    std::weak_ptr<const void> m_life;
};

// Held by an owner that is not a QObject (QObjects use QPointer): a coroutine takes
// `weak()` before a co_await and checks `alive()` after it. A copy of the owner is another
// object, so a copied token starts a life of its own.
class LifeToken {
public:
    LifeToken() = default;
    LifeToken(const LifeToken&) : LifeToken() {}
    LifeToken& operator=(const LifeToken&) { return *this; }

    LifeWatch weak() const { return LifeWatch(m_life); }

private:
    std::shared_ptr<const void> m_life = std::make_shared<char>();
};

}  // namespace qm
