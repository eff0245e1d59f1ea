#pragma once

#include <QMargins>
#include <QSize>

namespace qm {

// Lengths a view keeps at their design size on purpose, whatever the window, as fixedTextFont
// keeps its text: the dashboard's panels and rows and the sheets opened from them. Naming them
// tells a reader they are not scaled by mistake.
constexpr int fixedLength(int x) { return x; }
constexpr QSize fixedSize(int width, int height) { return {width, height}; }
constexpr QMargins fixedPadding(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
constexpr QMargins fixedPaddingAll(int x) { return {x, x, x, x}; }
constexpr QMargins fixedSymmetricPadding(int horizontal, int vertical) { return {horizontal, vertical, horizontal, vertical}; }

}  // namespace qm
