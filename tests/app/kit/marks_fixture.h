#pragma once

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace qm::test {

struct ThemeCase {
    const char* name;
    AppTheme (*theme)();
};
inline const ThemeCase kThemes[] = {{"light", &lightTheme}, {"dark", &darkTheme}};
inline std::string themeName(const testing::TestParamInfo<ThemeCase>& info) { return info.param.name; }

// The small marks at a phone's metrics, in the theme of the case; the light theme again after.
class MarksTest : public testing::TestWithParam<ThemeCase> {
protected:
    MarksTest() {
        updateResponsiveMetrics(MetricsMedia{420, 800, 1});
        ActiveTheme::instance().setTheme(GetParam().theme(), ui::Animate::No);
    }
    ~MarksTest() override { ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No); }

    const ColorScheme& colors() const { return ActiveTheme::instance().colors(); }
};

// What `paint` draws on a transparent image of `size`.
inline QImage painted(QSize size, const std::function<void(QPainter&, const QRectF&)>& paint) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(), QSizeF(size)));
    painter.end();
    return image;
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

}  // namespace qm::test
