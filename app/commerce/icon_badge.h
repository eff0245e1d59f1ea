#pragma once

#include "app/kit/app_theme.h"
#include "platform/toolkit/ui/icon.h"

#include <QWidget>

#include <functional>

namespace qm {

// An icon in a small tinted box (rounded square or circle), coloured from the active theme.
class IconBadge : public QWidget {
    Q_OBJECT
public:
    enum class Shape { rounded, circle };
    using ColorRole = std::function<QColor(const AppTheme&)>;

    IconBadge(ui::Icon icon, ColorRole color, double size, double iconSize, Shape shape = Shape::rounded,
              double tint = 0.12, QWidget* parent = nullptr);

    // A soft shadow of the icon colour at `opacity` around the box.
    void setGlow(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::Icon m_icon;
    ColorRole m_color;
    double m_iconSize;
    Shape m_shape;
    double m_tint;
    double m_glow = 0;
};

}  // namespace qm
