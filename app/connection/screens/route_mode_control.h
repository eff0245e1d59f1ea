#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qm {

class IconButton;

// What the routing-mode control shows, given by the dashboard on every build.
struct RouteModeInputs {
    bool global = false;
    bool busy = false;
    QString smartLabel{};
    QString globalLabel{};
    QString title{};
};

// The control's tooltip: the title and the mode in force.
QString routeModeTooltip(const RouteModeInputs& inputs);

// The routing mode's small information button in the status panel ("route-mode-control"
// holding "route-mode-info"): its tooltip names the mode in force; it is disabled while a
// change is applied, and otherwise runs `onOpen`.
struct RouteModeControl {
    QWidget* view = nullptr;
    IconButton* button = nullptr;

    static RouteModeControl make(std::function<void()> onOpen);
    void setInputs(const RouteModeInputs& inputs) const;
};

}  // namespace qm
