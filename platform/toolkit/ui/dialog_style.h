#pragma once

#include "common/clock.h"

#include <QColor>
#include <QMarginsF>

namespace qm::ui {

struct DialogStyle {
    QColor background;
    QColor barrierColor;
    double radius{};
    QColor borderColor;
    double borderWidth{};
    double maxWidth{};
    QMarginsF insetPadding;  // kept free around the dialog inside the root
    Millis enterDuration{};
    Millis exitDuration{};
};

}  // namespace qm::ui
