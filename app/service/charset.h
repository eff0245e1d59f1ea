#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace qm {

// An answer's body as UTF-8, read by the character set its content type names (UTF-8,
// US-ASCII, ISO-8859-1 and their registered aliases). "application/json" without one is
// UTF-8; any other answer without a known one is ISO-8859-1. Bytes invalid in the set are a
// format error. A body already in UTF-8 is checked, not converted: it is shared, not copied.
Result<QByteArray> utf8Body(const QByteArray& body, const QByteArray& contentType);

}  // namespace qm
