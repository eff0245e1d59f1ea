#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>

namespace qm::ui {

struct ChipStyle {
    QColor background;
    QColor selectedBackground;
    QColor borderColor;
    double borderWidth{};
    double radius{};        // clamped to half the height: a large value draws a pill
    QColor labelColor;
    QFont font;
    QMarginsF padding;
    double height{};
    double iconSize{};
    double iconGap{};
    double disabledOpacity{};
};

}  // namespace qm::ui
