#pragma once

#include "common/result.h"
#include "platform/toolkit/value.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qm::toolkit {

// Values cross a channel in this binary form. Each value is a type tag byte and a body:
// integers as zigzag varints, doubles as 8 little-endian bytes, texts as a varint byte
// length and UTF-8, lists and maps as a varint count and their entries (map keys as texts).
QByteArray encodeValue(const Value& value);

// The inverse of encodeValue. Truncated or malformed bytes, an unknown tag, invalid UTF-8,
// a repeated map key, nesting deeper than kMaxValueDepth, a length or count larger than
// the remaining bytes, or bytes after the value: an error, never a crash or a large allocation.
Result<Value> decodeValue(QByteArrayView bytes);

inline constexpr int kMaxValueDepth = 64;

}  // namespace qm::toolkit
