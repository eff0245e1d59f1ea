#pragma once

#include <QSizeF>

#include <optional>

namespace qm {

// The side of the connection card in the space it is given: the width (the screen's when
// unbounded), no more than the height (screen height - 230, kept in 232..430, when
// unbounded), and never more than 430.
double connectionCardSide(std::optional<double> width, std::optional<double> height, QSizeF screen);

// The pose image's decode side in device pixels: the larger side of its area times the
// device pixel ratio, rounded up to a multiple of 128, at most 1254. None when the area
// gives no usable side: the image is then decoded at its own size.
std::optional<int> poseDecodeSide(double width, double height, double devicePixelRatio);

// The height of the stage's card area: 0.4 of the screen height, kept in 200..300.
double stageCardAreaHeight(double screenHeight);

// The card's breathing scale for the pulse controller's value (0..1): eased in and out
// between 0.987 and 1.013.
double pulseScale(double controllerValue);

}  // namespace qm
