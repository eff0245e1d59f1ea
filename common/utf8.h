#pragma once

#include "common/result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace qm {

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF, stray or missing
// continuation bytes are a Format error naming the byte offset.
Result<QString> decodeUtf8(QByteArrayView bytes);
// The same check without the conversion, for bytes that stay UTF-8.
Result<QByteArrayView> checkUtf8(QByteArrayView bytes);

// UTF-8 between Qt and the standard library (nlohmann json holds std::string).
std::string toStdString(QStringView text);
QString fromStdString(std::string_view text);

}  // namespace qm
