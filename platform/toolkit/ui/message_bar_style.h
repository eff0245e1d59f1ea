#pragma once

#include "common/clock.h"

#include <QColor>
#include <QMarginsF>

namespace qm::ui {

struct MessageBarStyle {
    QMarginsF margin;     // floating: kept this far from the root's sides and bottom
    QMarginsF padding;
    double radius{};
    double maxWidth{};    // 0: as wide as the margins allow
    double elevation{};
    QColor shadowColor;
    Millis enterDuration{};
    Millis exitDuration{};
};

}  // namespace qm::ui
