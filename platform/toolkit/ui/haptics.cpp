/*
 * Records a request before announcing it, so a directly connected slot already finds it in
 * performed().
 */
#include "platform/toolkit/ui/haptics.h"

namespace qm::ui {

Haptics& Haptics::instance() {
    static Haptics haptics;
    return haptics;
}

void Haptics::perform(HapticKind kind) {
    m_performed.push_back(kind);
    Q_EMIT performedFeedback(kind);
}

}  // namespace qm::ui
