#pragma once

#include "platform/toolkit/ui/router.h"

namespace qm {

// The paths anyone may open, signed in or not; the test is exact.
bool isPublicPath(const QString& path);

// Lets public paths through and a signed-in user anywhere; anyone else is sent to
// "/login" after the navigation is cancelled.
ui::GuardResult routeGuard(QWidget* context, const ui::RouteState& current, const ui::RouteState& target,
                           ui::Router& router);

// The app's route table with the guard, attached to rootNavigatorKey.
ui::RouterConfig appRouterConfig();

}  // namespace qm
