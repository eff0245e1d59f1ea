#pragma once

#include "common/clock.h"

#include <QColor>
#include <QSizeF>

namespace qm::ui {

struct ModalSheetStyle {
    QColor background;
    QColor barrierColor;
    double topRadius{};
    double maxWidth{};           // 0: the full width of the root
    double maxHeightFraction{};  // of the root's height
    bool showDragHandle{};
    QColor dragHandleColor;
    QSizeF dragHandleSize;
    double dragHandleMargin{};   // above and below the handle
    Millis enterDuration{};
    Millis exitDuration{};
    double dismissDragFraction{};  // released past this share of its height, the sheet closes
    double dismissVelocity{};      // or flung down faster than this, px/s
};

}  // namespace qm::ui
