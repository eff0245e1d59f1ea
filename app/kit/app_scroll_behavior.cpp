/*
 * Gives the app's fixed scrolling answers and strips a scroll area of its frame, horizontal bar
 * and background fills.
 */
#include "app/kit/app_scroll_behavior.h"

#include "platform/toolkit/ui/overlay_scroll_bars.h"

#include <QScrollArea>

namespace qm {

ScrollPhysics AppScrollBehavior::appScrollPhysics(const QWidget*) { return ScrollPhysics::clamping; }

QWidget* AppScrollBehavior::appScrollIndicator(const QWidget*, QWidget* child) { return child; }

void applyAppScrollBehavior(QAbstractScrollArea* area) {
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::applyOverlayScrollBars(area);
    // Pages draw their own backgrounds; the scrolled content lets them show through.
    area->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns the content's background fill on, so clearing it works only
    // after the content is set.
    if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget())
        scroll->widget()->setAutoFillBackground(false);
}

}  // namespace qm
