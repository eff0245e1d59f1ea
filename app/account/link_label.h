#pragma once

#include "app/kit/tappable.h"
#include "app/kit/text.h"

#include <functional>

namespace qm {

// Text in `color`, underlined, that acts when tapped (links inside a sentence, such as the
// consent's "Terms of Use"), after the tap haptic.
Tappable* linkLabel(const QString& viewKey, const QString& text, std::function<void()> onTap,
                    Text::ColorOf color = Text::primary());

}  // namespace qm
