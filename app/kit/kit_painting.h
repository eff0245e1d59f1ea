#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace qm {

// A font of the app's family at a pixel size and weight.
QFont kitFont(double pixelSize, int weight, double letterSpacing = 0);

struct CornerRadii {
    double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
};

QPainterPath roundedPath(const QRectF& rect, CornerRadii radii);

// A filled rounded box with an optional border drawn inside its edge.
void paintBox(QPainter& painter, const QRectF& rect, CornerRadii radii, const QBrush& fill,
              const QColor& border = {}, double borderWidth = 0);
void paintBox(QPainter& painter, const QRectF& rect, double radius, const QBrush& fill, const QColor& border = {},
              double borderWidth = 0);

// One turn of an indeterminate circular spinner at `phase` (0..1), centred in `box`.
void paintSpinner(QPainter& painter, const QRectF& box, const QColor& color, double strokeWidth, double phase);

}  // namespace qm
