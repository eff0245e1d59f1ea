#pragma once

#include <QMarginsF>
#include <QObject>
#include <QString>

class QWidget;

namespace qm {

enum class DeviceType { mobile, tablet, desktop };
enum class ScreenSize { compact, small, medium, large, xlarge, xxlarge };
enum class Orientation { portrait, landscape };

QString toString(DeviceType type);  // "DeviceType.mobile", ...
QString toString(ScreenSize size);  // "ScreenSize.compact", ...

// What a refresh reads of a view's media data.
struct MetricsMedia {
    double width = 0;
    double height = 0;
    double textFactor = 1.0;  // the text scaler applied to 1.0
};

// The window metrics of the last refresh, process-wide. Every field is unset until the
// first refresh; reading one before that throws std::logic_error (a programming error,
// never a silent default).
class ResponsiveMetrics {
public:
    static double width();
    static double height();
    static Orientation orientation();
    static double textFactor();
    static DeviceType deviceType();
    static ScreenSize screenSize();
    static bool isMobile();
    static bool isTablet();
    static bool isDesktop();
    static double scale();
    static double baseUnit();

    // Mobile held in landscape: several helpers shrink a little further there.
    static bool isMobileLandscape();

private:
    friend void updateResponsiveMetrics(const MetricsMedia& media);
    friend void classifyScreen();
    friend void computeScale();
};

// Tells the widgets that fix their lengths when built (icon buttons, the header) that a refresh
// changed the metrics, so a page that is not rebuilt on a resize still follows the window.
class ResponsiveMetricsNotifier : public QObject {
    Q_OBJECT
public:
    static ResponsiveMetricsNotifier& instance();

Q_SIGNALS:
    void changed();

private:
    ResponsiveMetricsNotifier() = default;
};

// Refreshes every field from the view's media data (window size, text scale); tells the
// notifier when the media data differ from the last refresh.
void updateResponsiveMetrics(const QWidget* context);
void updateResponsiveMetrics(const MetricsMedia& media);

// The steps of a refresh, usable alone: device type and screen size from the stored
// width; the clamped scale from the stored size, orientation and device type.
void classifyScreen();
void computeScale();
Orientation orientationOf(const MetricsMedia& media);

double scaledSpacing(double x);
double scaledFontSize(double x);
double scaledFontSize12();
double scaledFontSize14();
double scaledTextSize(double x, double maxTextScale);
double scaledIconSize(double x);
QMarginsF scaledSymmetricPadding(double horizontal = 0, double vertical = 0);
QMarginsF scaledPaddingAll(double x);
QMarginsF scaledPaddingOnly(double left = 0, double top = 0, double right = 0, double bottom = 0);
double pageSidePadding();
double pageSidePadding(double value);
double scaledCircularRadius(double x);  // the radius of every corner

}  // namespace qm
