/*
 * Defines the single process-wide key that the header declares extern.
 */
#include "app/kit/glue/root_navigator_key.h"

namespace qm {

ui::NavigatorKey rootNavigatorKey;

}  // namespace qm
