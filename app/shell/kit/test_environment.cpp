/*
 * Tests only whether the variable exists, so an empty value still counts as a test run.
 */
#include "app/shell/kit/test_environment.h"

#include <QtGlobal>

namespace qm {

bool isNotUnderTest() { return !qEnvironmentVariableIsSet(kTestRunnerVariable); }

}  // namespace qm
