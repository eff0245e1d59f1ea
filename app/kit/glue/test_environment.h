#pragma once

namespace qm {

// The variable the test runner sets in every test process, whatever its value.
inline constexpr char kTestRunnerVariable[] = "QM_UNDER_TEST";

// False inside the automated test harness; a few pages leave out decorative parts there.
bool isNotUnderTest();

}  // namespace qm
