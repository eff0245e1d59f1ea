#pragma once

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/curved_animation.h"

#include <QPointF>
#include <QPointer>

#include <optional>

class QWidget;

namespace qm {

// An offset between two points, as fractions of the content's own size, driven through a curve.
struct OffsetAnimation {
    ui::CurvedAnimation progress;
    QPointF begin;
    QPointF end;

    QPointF value() const;
};

// What a page keeps of its start-of-page animation: the content fades in and rises into
// place once, when the page is made. The controller is a child of the page and goes with it.
struct EntryAnimation {
    QPointer<ui::AnimationController> entryController;
    std::optional<ui::CurvedAnimation> fadeAnimation;
    std::optional<OffsetAnimation> slideAnimation;
};

// Clears the fields (pages that build them later).
void initEntryAnimationFields(EntryAnimation& state);

// Each starts a new controller owned by `page` forward from 0 at once and keeps what its
// variant keeps: the 500 ms controller only; the 800 ms controller and fade; the 500 ms
// controller, fade and slide.
void runEntryAnimation500(QObject* page, EntryAnimation& state);
void runEntryAnimation800(QObject* page, EntryAnimation& state);
void runEntryAnimationKept(QObject* page, EntryAnimation& state);

// Draws `content` through the state's fade and slide (those it keeps) on every tick of its
// controller, from the controller's current value on.
void applyEntryAnimation(QWidget* content, const EntryAnimation& state);

// 0 -> 1 through the ease-in-out curve, and through the ease-out curve, of a page's own controller.
ui::CurvedAnimation fadeInCurve(ui::AnimationController* controller);
ui::CurvedAnimation fadeInEaseOut(ui::AnimationController* controller);

}  // namespace qm
