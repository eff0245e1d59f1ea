#pragma once

#include "common/result.h"
#include "platform/toolkit/method_call.h"
#include "platform/toolkit/method_result.h"

#include <QByteArray>
#include <QByteArrayView>

namespace qm::toolkit {

// A call travels as the list [method, arguments]; an answer as an envelope list whose first
// entry says what it is: [0, value], [1, code, message, details] or [2] for not implemented.
QByteArray encodeMethodCall(const MethodCall& call);
Result<MethodCall> decodeMethodCall(QByteArrayView bytes);

QByteArray encodeSuccessEnvelope(const Value& value);
QByteArray encodeErrorEnvelope(const ChannelError& error);
QByteArray encodeNotImplementedEnvelope();
// Answers a success, error or not-implemented result; never missingHandler, which no
// envelope carries.
Result<MethodResult> decodeEnvelope(QByteArrayView bytes);

}  // namespace qm::toolkit
