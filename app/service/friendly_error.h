#pragma once

#include "common/result.h"

#include <QString>

namespace qm {

// The short text a screen shows for a failure, by the first rule that applies: the kind
// (network, time-out, format), then telling parts of the text, then the program's own message
// (Kind::Other) whole, then any other text up to 100 characters.
QString friendlyErrorMessage(const Error& error);

// A failure the program did not raise with a message of its own (an escaped exception).
inline Error unexpectedFailure(QString text) { return Error::io(std::move(text)); }

}  // namespace qm
