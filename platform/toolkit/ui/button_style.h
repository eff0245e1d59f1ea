#pragma once

#include "common/clock.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QSizeF>

namespace qm::ui {

// One kind of button (filled, elevated, outlined, text, tonal) as the theme draws it.
struct ButtonStyle {
    QColor background;         // transparent for text and outlined buttons
    QColor foreground;         // label and icon
    QColor borderColor;
    double borderWidth{};
    double radius{};
    QSizeF minimumSize;
    QMarginsF padding;
    QFont font;                // label font, weight included
    double iconSize{};
    double iconGap{};
    QColor disabledBackground;
    QColor disabledForeground;
    QColor disabledBorderColor;
    double hoverOverlayOpacity{};    // the foreground laid over the button while hovered
    double pressedOverlayOpacity{};  // and while pressed
    double elevation{};              // shadow blur; 0 draws none
    QColor shadowColor;
    Millis stateDuration{};          // hover and press fades
};

}  // namespace qm::ui
