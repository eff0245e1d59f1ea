/*
 * Runs the stored callback when a left press that began on the icon is also released inside it.
 */
#include "app/account/tap_icon.h"

#include <QMouseEvent>

namespace qm {

TapIcon::TapIcon(const QString& viewKey, ui::Icon icon, double size, QColor color, std::function<void()> onTap,
                 QWidget* parent)
    : ui::IconView(icon, size, color, parent), m_onTap(std::move(onTap)) {
    setObjectName(viewKey);
    setCursor(Qt::PointingHandCursor);
}

// Accepting the press makes this widget receive the release and keeps the press from passing to
// the parent.
void TapIcon::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TapIcon::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (m_onTap) m_onTap();
}

}  // namespace qm
