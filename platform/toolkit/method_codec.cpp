/*
 * Turns method calls and their answers into lists in the standard value encoding, and back. Faults
 * in the bytes are found by decodeValue and passed on as they are; the decoders here then check
 * only the shape of the list, meaning its size and the types of its entries.
 */
#include "platform/toolkit/method_codec.h"

#include "platform/toolkit/standard_codec.h"

namespace qm::toolkit {

namespace {

// The first entry of an envelope.
constexpr std::int64_t kSuccess = 0;
constexpr std::int64_t kError = 1;
constexpr std::int64_t kNotImplemented = 2;

Error malformed(const QString& what) { return Error::format(QStringLiteral("channel envelope: ") + what); }

}  // namespace

QByteArray encodeMethodCall(const MethodCall& call) {
    return encodeValue(Value::List{call.method, call.arguments});
}

Result<MethodCall> decodeMethodCall(QByteArrayView bytes) {
    auto value = decodeValue(bytes);
    if (!value) return value.error();
    const Value::List* parts = value->list();
    // The size is checked before the entries are indexed. The arguments may be of any type, so
    // ["open", null] is a call while ["open"] alone is malformed.
    if (!parts || parts->size() != 2 || !(*parts)[0].string())
        return malformed(QStringLiteral("a call must be [method, arguments]"));
    return MethodCall{*(*parts)[0].string(), (*parts)[1]};
}

QByteArray encodeSuccessEnvelope(const Value& value) { return encodeValue(Value::List{kSuccess, value}); }

QByteArray encodeErrorEnvelope(const ChannelError& error) {
    return encodeValue(Value::List{kError, error.code, error.message, error.details});
}

QByteArray encodeNotImplementedEnvelope() { return encodeValue(Value::List{kNotImplemented}); }

Result<MethodResult> decodeEnvelope(QByteArrayView bytes) {
    auto value = decodeValue(bytes);
    if (!value) return value.error();
    const Value::List* parts = value->list();
    // nullopt stands for a value that is no list, an empty list or a first entry that is no
    // integer. It equals none of the kinds, so `parts` is not dereferenced below when null.
    const auto kind = parts && !parts->empty() ? (*parts)[0].integer() : std::nullopt;
    if (kind == kSuccess && parts->size() == 2) return MethodResult::success((*parts)[1]);
    if (kind == kNotImplemented && parts->size() == 1) return MethodResult::notImplemented();
    // Sizes must match exactly: an error without its details entry is rejected, though the details
    // themselves may be null.
    if (kind == kError && parts->size() == 4 && (*parts)[1].string() && (*parts)[2].string())
        return MethodResult::error({*(*parts)[1].string(), *(*parts)[2].string(), (*parts)[3]});
    return malformed(QStringLiteral("unknown envelope"));
}

}  // namespace qm::toolkit
