/*
 * Goes by the variable's presence, so an empty value counts too.
 */
#include "app/kit/glue/test_environment.h"

#include <QtGlobal>

namespace qm {

bool isNotUnderTest() { return !qEnvironmentVariableIsSet(kTestRunnerVariable); }

}  // namespace qm
