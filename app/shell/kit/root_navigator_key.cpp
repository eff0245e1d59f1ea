/*
 * Defines the navigator key as a global, so its address stays valid throughout.
 */
#include "app/shell/kit/root_navigator_key.h"

namespace qm {

ui::NavigatorKey rootNavigatorKey;

}  // namespace qm
