#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QColor>
#include <QWidget>

class QPainter;

#include <optional>

namespace qm {

// An icon on a faint primary tint in a rounded box `side` wide (a radius of half the side
// makes a circle): the leading icon of rows and cards. The icon takes the theme's primary
// colour unless given one.
class TintedIconBox : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        double side;
        double radius;
        double iconSize;
    };

    TintedIconBox(ui::Icon icon, Shape shape, std::optional<QColor> iconColor = std::nullopt, QWidget* parent = nullptr);

    // Paints the box into `box` (for views that paint it among other things).
    static void paint(QPainter& painter, const QRectF& box, double radius, const ui::Icon& icon, double iconSize,
                      std::optional<QColor> iconColor = std::nullopt);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::Icon m_icon;
    Shape m_shape;
    std::optional<QColor> m_iconColor;
};

}  // namespace qm
