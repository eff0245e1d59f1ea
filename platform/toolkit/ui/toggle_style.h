#pragma once

#include "common/clock.h"

#include <QColor>
#include <QSizeF>

namespace qm::ui {

struct SwitchStyle {
    QColor thumbSelected;
    QColor thumbUnselected;
    QColor trackSelected;
    QColor trackUnselected;
    QColor trackOutline;         // border of the unselected track
    double trackOutlineWidth{};
    QSizeF trackSize;
    double thumbDiameterSelected{};
    double thumbDiameterUnselected{};
    QColor thumbIconColor;       // the tick on the selected thumb; invalid draws none
    Millis duration{};
};

// Checkboxes and radios share one look.
struct CheckStyle {
    QColor activeColor;     // fill when checked, ring of a selected radio
    QColor checkColor;      // the tick
    QColor borderColor;     // unchecked outline
    double borderWidth{};
    double size{};          // the box or ring
    double radius{};        // corners of the box
    double dotDiameter{};   // inner dot of a selected radio
    double hitSize{};       // the square that takes taps
    double disabledOpacity{};
    Millis duration{};
};

}  // namespace qm::ui
