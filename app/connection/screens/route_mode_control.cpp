/*
 * Builds a small button and sets its tooltip and enabled state from inputs that are passed in
 * afresh and not kept. make() has to come before setInputs(), which uses the button created there.
 */
#include "app/connection/screens/route_mode_control.h"

#include "app/kit/icon_button.h"

#include <QHBoxLayout>

namespace qm {

QString routeModeTooltip(const RouteModeInputs& inputs) {
    // With the title "Mode" and the global label "All", this reads "Mode · All".
    return inputs.title + QStringLiteral(" · ") + (inputs.global ? inputs.globalLabel : inputs.smartLabel);
}

RouteModeControl RouteModeControl::make(std::function<void()> onOpen) {
    RouteModeControl control;
    control.view = new QWidget;
    control.view->setObjectName(QStringLiteral("route-mode-control"));
    control.button = new IconButton(QStringLiteral("route-mode-info"), ui::Icon::material(u"info_outline"), IconButtonStyle::compact(20, 28),
                                    std::move(onOpen));
    auto* row = new QHBoxLayout(control.view);
    row->setContentsMargins(0, 0, 0, 0);
    // The layout makes the button a child of the view, so the two are destroyed together.
    row->addWidget(control.button);
    return control;
}

void RouteModeControl::setInputs(const RouteModeInputs& inputs) const {
    button->setTooltip(routeModeTooltip(inputs));
    button->setEnabled(!inputs.busy);
}

}  // namespace qm
