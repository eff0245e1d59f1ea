#pragma once

#include "platform/toolkit/ui/route.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace qm::ui {

class AnimationController;

// What a page transition shows while it runs: a picture of the page that stays underneath and
// one of the page that comes or goes, each grabbed once and composed at the transition's
// progress, so no page is drawn again on every frame. It lies over the pages, which take no
// presses meanwhile; a page that changes during the transition shows the change when it ends.
class TransitionSnapshot : public QWidget {
    Q_OBJECT
public:
    // Over the whole of `parent`, following `controller`: at progress 1 the moving page is in
    // place, at 0 it is gone (slid out past the trailing edge, or faded out).
    TransitionSnapshot(QWidget* parent, PageTransition transition, AnimationController* controller);

    void setUnder(QPixmap picture);
    void setMoving(QPixmap picture);
    // Grabs `page` on the next turn of the event loop: a page just shown builds its content then.
    void grabUnderLater(QWidget* page);
    void grabMovingLater(QWidget* page);

    // Where the moving picture is drawn and how opaque, at the current progress.
    QPoint movingOffset() const;
    double movingOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void grabLater(QWidget* page, QPixmap TransitionSnapshot::*layer);

    PageTransition m_transition;
    QPointer<AnimationController> m_controller;
    QPixmap m_under;
    QPixmap m_moving;
};

}  // namespace qm::ui
