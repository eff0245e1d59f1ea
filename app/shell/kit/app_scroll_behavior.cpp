/*
 * Fixes one scrolling style: clamping physics, a child returned without an indicator around it,
 * and scroll areas without frame or horizontal bar.
 */
#include "app/shell/kit/app_scroll_behavior.h"

#include <QAbstractScrollArea>

namespace qm {

ScrollPhysics AppScrollBehavior::appScrollPhysics(const QWidget*) { return ScrollPhysics::clamping; }

QWidget* AppScrollBehavior::appScrollIndicator(const QWidget*, QWidget* child) { return child; }

void applyAppScrollBehavior(QAbstractScrollArea* area) {
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An unfilled viewport lets the background behind it show.
    area->viewport()->setAutoFillBackground(false);
}

}  // namespace qm
