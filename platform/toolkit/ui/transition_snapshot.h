#pragma once

#include "platform/toolkit/ui/route.h"

#include <QPixmap>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace qm::ui {

class AnimationController;

// What a page transition shows while it runs: a picture of the page that stays underneath and
// one of the page that comes or goes, composed at the transition's progress, so the transition
// itself draws no page again on its frames. A page is grabbed once, and on a frame after a part
// of it changed (its layout changed, or one of its own animations moved) only that part is drawn
// again into the picture: a still page is drawn once, a spinner on a page costs the spinner.
// It lies over the pages, which take no presses meanwhile.
class TransitionSnapshot : public QWidget {
    Q_OBJECT
public:
    // Over the whole of `parent`, following `controller`: at progress 1 the moving page is in
    // place, at 0 it is gone (slid out past the trailing edge, or faded out).
    TransitionSnapshot(QWidget* parent, PageTransition transition, AnimationController* controller);

    // The page as it shows now.
    void setUnder(QPixmap picture);
    void setMoving(QPixmap picture);
    // The page from the next turn of the event loop on: a page just shown builds its content then.
    void followUnder(QWidget* page);
    void followMoving(QWidget* page);

    // Where the moving picture is drawn and how opaque, at the current progress.
    QPoint movingOffset() const;
    double movingOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layer {
        QPixmap picture;
        QPointer<QWidget> page;  // followed: drawn again where it changed
        bool whole = false;      // the whole page, not only the widgets below
        QList<QPointer<QWidget>> changed;
    };
    void follow(Layer& layer, QWidget* page);
    void refresh(Layer& layer);
    // The part of the page that holds `changed` (the widget, or the widget an animation
    // belongs to) is drawn again on the next tick.
    void markStale(const QObject* changed);
    void pageAnimated();

    PageTransition m_transition;
    QPointer<AnimationController> m_controller;
    Layer m_under;
    Layer m_moving;
};

}  // namespace qm::ui
