#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace qm {

// Decodes an answer's body by the character set its content type names (UTF-8, US-ASCII,
// ISO-8859-1 and their registered aliases). "application/json" without one is UTF-8; any
// other answer without a known one is ISO-8859-1. Bytes invalid in the set are a format error.
Result<QString> decodeBody(const QByteArray& body, const QByteArray& contentType);

}  // namespace qm
