/*
 * Works out the size, minimum size and position of the window's content from a screen's frames.
 * The initial size comes from the full frame and is then raised to the minimum, which comes from
 * the visible frame.
 */
#include "macos/host/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr double kMinimumWidth = 720;
constexpr QSizeF kSizeWithoutScreen{460, 830};

QSize rounded(QSizeF size) { return {int(std::round(size.width())), int(std::round(size.height()))}; }

QSizeF fallbackMinimum() { return {kMinimumWidth, kMinimumWidth / kGoldenRatio}; }

}  // namespace

QSize quarterScreenContentMinSize(const std::optional<ScreenFrames>& screen) {
    if (!screen || screen->visibleFrame.width() <= 0 || screen->visibleFrame.height() <= 0) return rounded(fallbackMinimum());
    const double visibleWidth = screen->visibleFrame.width();
    const double visibleHeight = screen->visibleFrame.height();
    // The smallest golden rectangle that covers half the visible width and half the visible
    // height: 1440x900 gives max(720, 728.1, 720), so 728x450.
    double width = std::max({visibleWidth / 2, visibleHeight / 2 * kGoldenRatio, kMinimumWidth});
    width = std::min(width, visibleWidth);
    double height = width / kGoldenRatio;
    // On a low screen the height decides, and the width may fall below kMinimumWidth: 1600x400
    // gives 800x494 first, then 647x400.
    if (visibleHeight < height) {
        height = visibleHeight;
        width = height * kGoldenRatio;
    }
    return rounded({width, height});
}

WindowGeometry initialWindowGeometry(const std::optional<ScreenFrames>& screen) {
    if (!screen) return {rounded(kSizeWithoutScreen), std::nullopt};
    const double area = screen->frame.width() * screen->frame.height();
    // From width * height = area / 3 and width = ratio * height: a 1440x900 frame gives a height
    // of 516.7 and a width of 836.1.
    const double height = std::sqrt(area / 3 / kGoldenRatio);
    QSizeF size(height * kGoldenRatio, height);
    if (size.width() < kMinimumWidth) size = fallbackMinimum();
    const QSize minimum = quarterScreenContentMinSize(screen);
    // Reached on wide screens: 3440x1440, all of it visible, gives 1634 wide against a minimum of
    // 1720, so the size becomes 1720x1063.
    if (size.width() < minimum.width()) size = QSizeF(minimum.width(), minimum.width() / kGoldenRatio);
    return {rounded(size), minimum};
}

QPoint centredOrigin(const ScreenFrames& screen, QSize content) {
    const QPointF centre = screen.visibleFrame.center();
    return QPointF(centre.x() - content.width() / 2.0, centre.y() - content.height() / 2.0).toPoint();
}

}  // namespace qm
