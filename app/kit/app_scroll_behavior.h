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

// Makes a scroll area behave as above, with a bare frame, its content see-through and the
// kit's themed scroll bars over the content's edge.
// Call it once the area holds its content.
void applyAppScrollBehavior(QAbstractScrollArea* area);

}  // namespace qm
