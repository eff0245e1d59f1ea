#pragma once

#include <QPoint>
#include <QRectF>
#include <QSize>

#include <optional>

namespace qm {

// Aspect ratio of the window's content (this value, not the exact ratio).
inline constexpr double kGoldenRatio = 1.61803398875;

// A screen's full frame and the part of it that windows may use.
struct ScreenFrames {
    QRectF frame;
    QRectF visibleFrame;
};

// The window's content geometry on a screen: a golden rectangle of a third of the screen's
// area, at least 720 wide. `minimumSize` and the locked aspect ratio apply only with a screen.
struct WindowGeometry {
    QSize contentSize;
    std::optional<QSize> minimumSize;
};

// Sizes are rounded to whole points, halves away from zero.
QSize quarterScreenContentMinSize(const std::optional<ScreenFrames>& screen);
WindowGeometry initialWindowGeometry(const std::optional<ScreenFrames>& screen);
// Top-left corner that centres `content` in the screen's visible frame.
QPoint centredOrigin(const ScreenFrames& screen, QSize content);

}  // namespace qm
