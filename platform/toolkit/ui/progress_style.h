#pragma once

#include "common/clock.h"

#include <QColor>

namespace qm::ui {

struct ProgressStyle {
    QColor color;
    QColor trackColor;
    double linearHeight{};
    double circularSize{};
    double strokeWidth{};
    Millis period{};  // one cycle of the indeterminate motion
};

}  // namespace qm::ui
