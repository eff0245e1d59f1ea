#pragma once

#include "common/clock.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>

namespace qm::ui {

struct CardStyle {
    QColor color;
    double radius{};
    QColor borderColor;
    double borderWidth{};   // drawn inside the edge
    QColor shadowColor;
    double elevation{};     // shadow blur; 0 draws none
    QMarginsF margin;
};

struct DividerStyle {
    QColor color;
    double thickness{};
    double space{};         // the divider's own extent; the line is centred in it
};

struct AppBarStyle {
    QColor background;
    QColor foreground;
    QFont titleFont;
    double height{};
    bool centerTitle{};
    QMarginsF padding;
    double actionsGap{};
};

struct TooltipStyle {
    QColor background;
    QColor foreground;
    QFont font;
    double radius{};
    QMarginsF padding;
    double verticalOffset{};  // between the anchor and the bubble
    Millis waitDuration{};    // hover time before it shows
    Millis showDuration{};    // how long it stays after the pointer leaves
};

// A thin bar drawn over the edge of the scrolled content: a rounded thumb on no track.
struct ScrollBarStyle {
    QColor thumbColor;
    QColor activeThumbColor;  // under the pointer or dragged
    double thickness{};       // the bar's extent, also how far it overlaps the content
    double thumbInset{};      // between the thumb and the bar's edges
    double minThumbLength{};
};

}  // namespace qm::ui
