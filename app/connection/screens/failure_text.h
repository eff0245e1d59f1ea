#pragma once

#include <QString>

#include <exception>

namespace qm {

// What a caught failure says, for a log line.
QString describeFailure(std::exception_ptr failure);

}  // namespace qm
