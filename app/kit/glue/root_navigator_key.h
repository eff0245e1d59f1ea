#pragma once

#include "platform/toolkit/ui/navigator_key.h"

namespace qm {

// The router's navigator, reachable by code that has no view of its own (the message
// bar without a context, the session notice). Its context is none before the router is built.
extern ui::NavigatorKey rootNavigatorKey;

}  // namespace qm
