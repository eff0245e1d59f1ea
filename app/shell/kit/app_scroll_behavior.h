#pragma once

class QAbstractScrollArea;
class QWidget;

namespace qm {

enum class ScrollPhysics { clamping };

// How every scrolling view of the app behaves: it stops hard at both ends (no bounce, no
// overscroll) and draws no overscroll indicator. No setting changes this.
struct AppScrollBehavior {
    static ScrollPhysics appScrollPhysics(const QWidget* context);
    static QWidget* appScrollIndicator(const QWidget* context, QWidget* child);
};

// Makes a scroll area behave as above: the bar stays within its range, the frame is bare.
void applyAppScrollBehavior(QAbstractScrollArea* area);

}  // namespace qm
