#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace qm {

// Standard alphabet with padding, nothing else: a length that is not a multiple of four,
// any other character (blanks and line breaks too), misplaced padding or non-zero bits
// after the last byte are a Format error.
Result<QByteArray> decodeBase64(QByteArrayView text);
Result<QByteArray> decodeBase64(QStringView text);

QByteArray encodeBase64(QByteArrayView bytes);

}  // namespace qm
