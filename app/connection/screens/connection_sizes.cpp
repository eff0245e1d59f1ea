/*
 * Turns the available space, the pixel ratio and an animation value into sizes and a scale,
 * keeping nothing between calls except one easing curve.
 */
#include "app/connection/screens/connection_sizes.h"

#include "platform/toolkit/ui/curve.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

constexpr double kMaxCardSide = 430;
constexpr double kMinUnboundedSide = 232;
constexpr double kScreenReserve = 230;
constexpr int kDecodeStep = 128;
// One step below 1280: the largest pose file is 1254 pixels wide.
constexpr int kMaxDecodeSide = 1254;

}  // namespace

double connectionCardSide(std::optional<double> width, std::optional<double> height, QSizeF screen) {
    const double byHeight =
        height ? *height : std::clamp(screen.height() - kScreenReserve, kMinUnboundedSide, kMaxCardSide);
    // The outer max turns a negative width or height into 0. For example, 600 wide and unbounded
    // on a 700-high screen gives 700 - 230 = 470, held to 430.
    return std::max(0.0, std::min({width.value_or(screen.width()), byHeight, kMaxCardSide}));
}

std::optional<int> poseDecodeSide(double width, double height, double devicePixelRatio) {
    const double side = std::max(width, height) * devicePixelRatio;
    if (!std::isfinite(side) || side <= 0) return std::nullopt;
    const auto pixels = static_cast<long long>(std::ceil(side));
    // Integer division rounds up: 300 pixels give 427 / 128 = 3 steps, so 384. 1200 pixels give
    // 1280, which the next line cuts to 1254.
    const long long stepped = (pixels + kDecodeStep - 1) / kDecodeStep * kDecodeStep;
    return int(std::min<long long>(stepped, kMaxDecodeSide));
}

double stageCardAreaHeight(double screenHeight) { return std::clamp(screenHeight * 0.4, 200.0, 300.0); }

double pulseScale(double controllerValue) {
    static const ui::Curve easeInOut = ui::Curve::easeInOut();
    return 0.987 + (1.013 - 0.987) * easeInOut.transform(controllerValue);
}

}  // namespace qm
