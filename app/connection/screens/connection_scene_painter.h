#pragma once

#include <QRectF>

class QPainter;

namespace qm {

// The painted backdrop of the connection scene: sky, glow, clouds, rings, dots, birds, two
// ridges with snow caps and a fade at the bottom, in the light or the dark theme's colours.
class ConnectionScenePainter {
public:
    explicit ConnectionScenePainter(bool dark) : m_dark(dark) {}

    bool dark() const { return m_dark; }
    // Only a change of theme changes the picture.
    bool shouldRepaint(const ConnectionScenePainter& old) const { return old.m_dark != m_dark; }

    void paint(QPainter& painter, const QRectF& canvas) const;

private:
    bool m_dark;
};

}  // namespace qm
