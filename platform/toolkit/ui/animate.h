#pragma once

namespace qm::ui {

// Whether a state change is shown as an animation or applied at once.
enum class Animate { No, Yes };

}  // namespace qm::ui
