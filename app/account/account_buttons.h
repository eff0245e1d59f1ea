#pragma once

#include "app/kit/button.h"
#include "app/kit/icon_button.h"

#include <functional>

namespace qm {

// `BackCircleButton`: the round-cornered back arrow at the top left of the account pages; each
// page gives it its own action (pop, go to a route, leave a step), run after a haptic tap.
IconButton* backCircleButton(std::function<void()> onPressed, QWidget* parent = nullptr);
// The same button over `page`'s content, 16 from its leading top corner (the right one in a
// right-to-left language).
void addBackCircleButton(QWidget* page, std::function<void()> onPressed);

// The account pages' full-width actions: the primary colour, or white on the error colour
// (in both themes, as a warning reads best) where the action cannot be undone.
enum class ActionTone { primary, danger };
ButtonStyle accountActionStyle(ActionTone tone);

}  // namespace qm
