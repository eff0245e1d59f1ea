/*
 * Keeps one process-wide set of window metrics and scales design lengths by it. A refresh stores
 * size, orientation and text factor first, then derives the device type from the width, then the
 * scale from all of these; each step reads the stored results of the earlier ones, so the order
 * matters. Listeners are told last, when the whole set is consistent. The scaling helpers take a
 * length from the design, read the current set and treat desktop, tablet and mobile differently,
 * so a result holds only until the next refresh.
 */
#include "app/kit/responsive_metrics.h"

#include "platform/toolkit/ui/media_data.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace qm {
namespace {

// Optionals keep a field that was never set apart from a real zero.
struct Fields {
    std::optional<double> width, height, textFactor, scale, baseUnit;
    std::optional<Orientation> orientation;
    std::optional<DeviceType> deviceType;
    std::optional<ScreenSize> screenSize;
};

Fields& fields() {
    static Fields instance;
    return instance;
}

template <typename T>
T read(const std::optional<T>& field, const char* name) {
    if (!field) throw std::logic_error(std::string("ResponsiveMetrics.") + name + " read before the first refresh");
    return *field;
}

struct DesignSize { double width, height; };

// Desktop has one reference for both orientations.
DesignSize referenceSize(DeviceType type, Orientation orientation) {
    const bool landscape = orientation == Orientation::landscape;
    switch (type) {
    case DeviceType::mobile: return landscape ? DesignSize{844, 390} : DesignSize{390, 844};
    case DeviceType::tablet: return landscape ? DesignSize{1194, 834} : DesignSize{834, 1194};
    case DeviceType::desktop: break;
    }
    return {1440, 900};
}

}  // namespace

QString toString(DeviceType type) {
    switch (type) {
    case DeviceType::mobile: return QStringLiteral("DeviceType.mobile");
    case DeviceType::tablet: return QStringLiteral("DeviceType.tablet");
    case DeviceType::desktop: break;
    }
    return QStringLiteral("DeviceType.desktop");
}

QString toString(ScreenSize size) {
    switch (size) {
    case ScreenSize::compact: return QStringLiteral("ScreenSize.compact");
    case ScreenSize::small: return QStringLiteral("ScreenSize.small");
    case ScreenSize::medium: return QStringLiteral("ScreenSize.medium");
    case ScreenSize::large: return QStringLiteral("ScreenSize.large");
    case ScreenSize::xlarge: return QStringLiteral("ScreenSize.xlarge");
    case ScreenSize::xxlarge: break;
    }
    return QStringLiteral("ScreenSize.xxlarge");
}

double ResponsiveMetrics::width() { return read(fields().width, "width"); }
double ResponsiveMetrics::height() { return read(fields().height, "height"); }
Orientation ResponsiveMetrics::orientation() { return read(fields().orientation, "orientation"); }
double ResponsiveMetrics::textFactor() { return read(fields().textFactor, "textScaler"); }
DeviceType ResponsiveMetrics::deviceType() { return read(fields().deviceType, "deviceType"); }
ScreenSize ResponsiveMetrics::screenSize() { return read(fields().screenSize, "screenSize"); }
bool ResponsiveMetrics::isMobile() { return deviceType() == DeviceType::mobile; }
bool ResponsiveMetrics::isTablet() { return deviceType() == DeviceType::tablet; }
bool ResponsiveMetrics::isDesktop() { return deviceType() == DeviceType::desktop; }
double ResponsiveMetrics::scale() { return read(fields().scale, "scale"); }
double ResponsiveMetrics::baseUnit() { return read(fields().baseUnit, "baseUnit"); }

// Mobile means narrower than 600, so this holds for a window of 568 by 320, while one of 844 by
// 390 counts as a tablet.
bool ResponsiveMetrics::isMobileLandscape() {
    return isMobile() && orientation() == Orientation::landscape;
}

// A square window counts as portrait.
Orientation orientationOf(const MetricsMedia& media) {
    return media.width > media.height ? Orientation::landscape : Orientation::portrait;
}

void updateResponsiveMetrics(const QWidget* context) {
    const ui::MediaData media = ui::mediaDataOf(context);
    updateResponsiveMetrics(MetricsMedia{media.size.width(), media.size.height(), media.textScale});
}

ResponsiveMetricsNotifier& ResponsiveMetricsNotifier::instance() {
    static ResponsiveMetricsNotifier notifier;
    return notifier;
}

// The comparison comes before the fields are overwritten. An unset field equals no number, so the
// first refresh always notifies; a repeat with equal values stores them again but stays silent.
void updateResponsiveMetrics(const MetricsMedia& media) {
    auto& f = fields();
    // Every other field derives from these three.
    const bool same = f.width == media.width && f.height == media.height && f.textFactor == media.textFactor;
    f.width = media.width;
    f.height = media.height;
    f.orientation = orientationOf(media);
    f.textFactor = media.textFactor;
    classifyScreen();
    computeScale();
    // One hundredth of the shorter side: 3.9 for a window of 390 by 844.
    f.baseUnit = std::min(media.width, media.height) / 100;
    if (!same) Q_EMIT ResponsiveMetricsNotifier::instance().changed();
}

void classifyScreen() {
    auto& f = fields();
    const double w = ResponsiveMetrics::width();
    // Every comparison with NaN is false, so a width that is not a number falls through
    // to the largest class.
    if (w < 600) f.deviceType = DeviceType::mobile;
    else if (w < 1200) f.deviceType = DeviceType::tablet;
    else f.deviceType = DeviceType::desktop;

    // The bounds at 600 and 1200 match those above: mobile is compact to medium, tablet is large
    // or xlarge, desktop is xxlarge. A width equal to a bound belongs to the larger class.
    if (w < 360) f.screenSize = ScreenSize::compact;
    else if (w < 412) f.screenSize = ScreenSize::small;
    else if (w < 600) f.screenSize = ScreenSize::medium;
    else if (w < 840) f.screenSize = ScreenSize::large;
    else if (w < 1200) f.screenSize = ScreenSize::xlarge;
    else f.screenSize = ScreenSize::xxlarge;
}

// The smaller ratio wins on mobile and tablet, so the design fits both ways: 360 by 800 gives
// 0.923 from the width, not 0.948 from the height. Desktop follows the width alone. Mobile
// landscape always lands on 0.85, since a width under 600 against 844 stays below 0.72.
void computeScale() {
    const DeviceType type = ResponsiveMetrics::deviceType();
    const DesignSize reference = referenceSize(type, ResponsiveMetrics::orientation());
    const double rw = ResponsiveMetrics::width() / reference.width;
    const double rh = ResponsiveMetrics::height() / reference.height;
    double scale = 0;
    switch (type) {
    case DeviceType::mobile: scale = std::clamp(std::min(rw, rh), 0.85, 1.3); break;
    case DeviceType::tablet: scale = std::clamp(std::min(rw, rh), 0.9, 1.5); break;
    case DeviceType::desktop: scale = std::clamp(rw, 0.8, 2.0); break;
    }
    fields().scale = scale;
}

// Desktop uses the bare width ratio, without the limits of `scale()`: at a width of 3840, 12
// becomes 32, where the clamped scale would give 24.
double scaledSpacing(double x) {
    if (ResponsiveMetrics::isDesktop()) return x * ResponsiveMetrics::width() / 1440;
    if (ResponsiveMetrics::isMobileLandscape()) return x * ResponsiveMetrics::scale() * 0.9;
    return x * ResponsiveMetrics::scale();
}

// Mobile follows the width alone and never enlarges. On desktop the added tenth soon meets the
// upper limit: at 1920 the factor is 1.467, held to 1.2.
double scaledFontSize(double x) {
    double factor = ResponsiveMetrics::scale();
    if (ResponsiveMetrics::isDesktop()) factor = ResponsiveMetrics::scale() * 1.1;
    else if (ResponsiveMetrics::isMobile()) factor = std::clamp(ResponsiveMetrics::width() / 390, 0.85, 1.0);
    const double size = std::clamp(factor * x, 0.8 * x, 1.2 * x);
    // Text drawn with the user's text scaler must not end up above 1.2 times the size.
    const double t = ResponsiveMetrics::textFactor();
    // Dividing by the text factor leaves the drawn text at 1.2 times `size`: with 10 and a factor
    // of 1.5 this returns 8, drawn as 12.
    return t > 1.2 ? size * 1.2 / t : size;
}

double scaledFontSize12() { return scaledFontSize(12); }
double scaledFontSize14() { return scaledFontSize(14); }

// The result already contains the text factor, except on desktop. For 14 at a width of 390, a
// factor of 1.5 and a maximum of 1.3, the font size is 11.2 and the result 14.56. `maxTextScale`
// must be at least 1, as std::clamp needs ordered bounds.
double scaledTextSize(double x, double maxTextScale) {
    if (ResponsiveMetrics::isDesktop()) return scaledFontSize(x);
    return scaledFontSize(x) * std::clamp(ResponsiveMetrics::textFactor(), 1.0, maxTextScale);
}

double scaledIconSize(double x) {
    double a = ResponsiveMetrics::scale();
    if (ResponsiveMetrics::screenSize() == ScreenSize::compact) a *= 0.85;
    else if (ResponsiveMetrics::screenSize() == ScreenSize::small) a *= 0.9;
    // The reductions multiply before the limits apply: a compact window in landscape reaches 0.614
    // and is raised to 0.7.
    if (ResponsiveMetrics::isMobileLandscape()) a *= 0.85;
    if (ResponsiveMetrics::isDesktop()) return std::clamp(a * x, 0.8 * x, 1.5 * x);
    return std::clamp(a * x, 0.7 * x, 1.2 * x);
}

QMarginsF scaledSymmetricPadding(double horizontal, double vertical) {
    double h = scaledSpacing(horizontal);
    double v = scaledSpacing(vertical);
    // These come on top of the landscape cut in `scaledSpacing`, and the height, scarcer there,
    // gives up more.
    if (ResponsiveMetrics::isMobileLandscape()) {
        h *= 0.9;
        v *= 0.7;
    }
    // Below a width of 1440 the spacing would fall under the design: 24 at 1200 gives 20, raised
    // back to 24.
    if (ResponsiveMetrics::isDesktop()) {
        h = std::max(h, horizontal);
        v = std::max(v, vertical);
    }
    return {h, v, h, v};
}

QMarginsF scaledPaddingAll(double x) {
    double a = scaledSpacing(x);
    if (ResponsiveMetrics::isDesktop()) a = std::max(a, x);
    if (ResponsiveMetrics::isMobileLandscape()) a *= 0.8;
    return {a, a, a, a};
}

// No desktop minimum or further landscape cut applies here, so 24 at a width of 1200 stays 20.
QMarginsF scaledPaddingOnly(double left, double top, double right, double bottom) {
    return {scaledSpacing(left), scaledSpacing(top), scaledSpacing(right), scaledSpacing(bottom)};
}

// Tablet and mobile take a share of the shorter side, so turning the window keeps the padding
// while the device type stays the same: 15.6 for 390 by 844.
double pageSidePadding() {
    if (ResponsiveMetrics::isDesktop()) return 24;
    if (ResponsiveMetrics::isTablet()) return 5 * ResponsiveMetrics::baseUnit();
    return 4 * ResponsiveMetrics::baseUnit();
}

double pageSidePadding(double value) { return scaledSpacing(value); }

double scaledCircularRadius(double x) { return scaledSpacing(x); }

}  // namespace qm
