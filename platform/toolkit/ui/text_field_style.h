#pragma once

#include "common/clock.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>

namespace qm::ui {

struct TextFieldStyle {
    QColor fillColor;
    QColor textColor;
    QColor labelColor;          // resting label
    QColor focusedLabelColor;   // floating label while focused
    QColor hintColor;
    QColor errorColor;          // error text and label while in error
    QColor iconColor;           // the leading icon and the show/hide toggle
    QColor borderColor;
    double borderWidth{};
    QColor focusedBorderColor;
    double focusedBorderWidth{};
    QColor errorBorderColor;
    double errorBorderWidth{};
    double radius{};
    double gapPadding{};        // space around the floating label in the border's gap
    QMarginsF contentPadding;
    QFont font;
    double floatingLabelScale{};  // of the text font
    QFont errorFont;
    double errorGap{};          // between the field and its error text
    double iconSize{};
    double iconGap{};           // between the leading icon and the text
    Millis labelDuration{};
};

}  // namespace qm::ui
