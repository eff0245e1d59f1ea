#pragma once

#include "common/json.h"

#include <QString>

#include <optional>

namespace qm {

// What the machine reports about itself; none where a query failed.
struct MachineFacts {
    std::optional<QString> productName;  // the hardware model
    std::optional<QString> machineId;     // the machine's unique id
    std::optional<QString> kernelName;
    std::optional<QString> kernelVersion;
};

// {"name", "serial", "system"} from the facts: a failed model or system query gives the
// whole fall-back ("Unknown Device", "unknown", "unknown"); a missing id alone gives
// "serial" "unknown". "system" is the kernel name in lower case, a blank and major.minor.
Json describeDevice(const MachineFacts& facts);

// The descriptor of this computer, asked of the system on each call.
Json deviceDescriptor();

// The account text is an e-mail address when it holds "@".
bool isEmailLike(const QString& text);

}  // namespace qm
