/*
 * Collapses repeated rebuild requests into one zero-delay timer shot.
 */
#include "app/kit/glue/deferred_rebuild.h"

#include <QTimer>

#include <utility>

namespace qm {

void DeferredRebuild::request() {
    if (std::exchange(m_pending, true)) return;
    QTimer::singleShot(0, m_page, [this] {
        // Cleared before the rebuild, so a request made during it schedules another.
        m_pending = false;
        m_rebuild();
    });
}

}  // namespace qm
