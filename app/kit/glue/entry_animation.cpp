/*
 * Starts a page's entry animation and draws content through it. A run function creates the
 * controller and stores it in the page's state with the curves its variant keeps;
 * applyEntryAnimation then copies those curves and follows the controller. It has to come after
 * the run, since without a controller it does nothing.
 */
#include "app/kit/glue/entry_animation.h"

#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QWidget>

namespace qm {
namespace {

enum class Keep { controller, fade, fadeAndSlide };

void run(QObject* page, EntryAnimation& state, Millis duration, Keep keep) {
    auto* controller = new ui::AnimationController(duration, page);
    state.entryController = controller;
    // The fade is complete after 60 % of the run; the slide moves between 20 % and 80 %.
    ui::CurvedAnimation fade(controller, ui::Curve::easeOut().interval(0.0, 0.6));
    // The offset starts a fifth of the content's height below its place. In the 500 ms run the
    // fade ends at 300 ms and the slide moves from 100 to 400 ms.
    OffsetAnimation slide{ui::CurvedAnimation(controller, ui::Curve::easeOutCubic().interval(0.2, 0.8)),
                          QPointF(0, 0.2), QPointF(0, 0)};
    if (keep != Keep::controller) state.fadeAnimation = fade;
    if (keep == Keep::fadeAndSlide) state.slideAnimation = slide;
    controller->forward(0);
}

}  // namespace

QPointF OffsetAnimation::value() const { return ui::lerp(begin, end, progress.value()); }

void initEntryAnimationFields(EntryAnimation& state) { state = EntryAnimation{}; }

void runEntryAnimation500(QObject* page, EntryAnimation& state) { run(page, state, Millis(500), Keep::controller); }
void runEntryAnimation800(QObject* page, EntryAnimation& state) { run(page, state, Millis(800), Keep::fade); }
void runEntryAnimationKept(QObject* page, EntryAnimation& state) { run(page, state, Millis(500), Keep::fadeAndSlide); }

void applyEntryAnimation(QWidget* content, const EntryAnimation& state) {
    ui::AnimationController* controller = state.entryController;
    if (!controller) return;
    // Captures copies of the curves, because the lambda stays connected after this call and must
    // not depend on `state` living on.
    const auto apply = [content, fade = state.fadeAnimation, slide = state.slideAnimation] {
        auto* effect = ui::TransitionEffect::of(content);
        if (fade) effect->setOpacity(fade->value());
        if (slide) effect->setSlide(slide->value());
    };
    // Applied once by hand, or the content would be drawn unfaded until the next tick.
    apply();
    QObject::connect(controller, &ui::AnimationController::valueChanged, content, apply);
}

ui::CurvedAnimation fadeInCurve(ui::AnimationController* controller) {
    return ui::CurvedAnimation(controller, ui::Curve::easeInOut());
}

ui::CurvedAnimation fadeInEaseOut(ui::AnimationController* controller) {
    return ui::CurvedAnimation(controller, ui::Curve::easeOut());
}

}  // namespace qm
