#pragma once

#include <QObject>

#include <functional>

namespace qm {

// A page's rebuild, run on the next turn of the event loop: however many changes ask for it
// before then, the page rebuilds once. It never runs after the page is gone.
class DeferredRebuild {
public:
    DeferredRebuild(QObject* page, std::function<void()> rebuild) : m_page(page), m_rebuild(std::move(rebuild)) {}

    void request();

private:
    QObject* m_page;
    std::function<void()> m_rebuild;
    bool m_pending = false;
};

}  // namespace qm
