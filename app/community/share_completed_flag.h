#pragma once

namespace qm {

// Set after each share that counts as done; the shop's resume handler reads and clears it.
// Not stored: every run starts false.
inline bool shareCompletedFlag = false;

}  // namespace qm
