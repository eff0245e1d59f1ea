#pragma once

#include "app/kit/color_scheme.h"
#include "platform/toolkit/ui/lerp.h"

#include <functional>

namespace qm {

// A colour read from the active scheme when a view paints, so a style built once follows theme
// switches: a role (at an opacity) or, where a view is given a colour of its own, that colour.
using SchemeColor = std::function<QColor(const ColorScheme&)>;

inline SchemeColor role(QColor ColorScheme::* member, double opacity = 1) {
    return [member, opacity](const ColorScheme& s) { return ui::withOpacity(s.*member, opacity); };
}

inline SchemeColor fixedColor(QColor color) {
    return [color](const ColorScheme&) { return color; };
}

}  // namespace qm
