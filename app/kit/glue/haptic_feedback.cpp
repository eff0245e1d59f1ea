/*
 * Maps the app's feedback functions onto the toolkit's haptic kinds, each a single call on the
 * shared Haptics instance. giveFeedback turns a control's TapFeedback into one of them, and none
 * makes no request.
 */
#include "app/kit/glue/haptic_feedback.h"

#include "platform/toolkit/ui/haptics.h"

namespace qm {

void tapHaptic() { ui::Haptics::instance().perform(ui::HapticKind::lightImpact); }
void warningHaptic() { ui::Haptics::instance().perform(ui::HapticKind::mediumImpact); }
void errorHaptic() { ui::Haptics::instance().perform(ui::HapticKind::heavyImpact); }
void toggleHaptic() { ui::Haptics::instance().perform(ui::HapticKind::selectionClick); }

void giveFeedback(TapFeedback feedback) {
    switch (feedback) {
    case TapFeedback::none: return;
    case TapFeedback::tap: tapHaptic(); return;
    case TapFeedback::selection: toggleHaptic(); return;
    }
}

}  // namespace qm
