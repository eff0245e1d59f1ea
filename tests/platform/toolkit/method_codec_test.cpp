/*
 * Checks that method calls and reply envelopes survive encoding and decoding, and that the
 * decoders return no value for bytes of the wrong shape. The malformed inputs are built with the
 * plain value codec, so apart from the empty ones they are valid values, and it is the method
 * codec that has to refuse them.
 */
#include "platform/toolkit/method_codec.h"
#include "platform/toolkit/standard_codec.h"
#include "value_printer.h"

#include <gtest/gtest.h>

namespace qm::toolkit {
namespace {

TEST(MethodCodec, CallsRoundTrip) {
    // The first call has null arguments. They still have to be written out, since the next test
    // but one rejects a list that holds the method name alone.
    const MethodCall calls[] = {
        {"getTlxStatus", {}},
        {"startTlx", Value::Map{{"config", "{\"outbounds\":[]}"}}},
        {"setTitle", "Hello"},
    };
    for (const MethodCall& call : calls) {
        const auto decoded = decodeMethodCall(encodeMethodCall(call));
        ASSERT_TRUE(decoded.has_value()) << call.method.toStdString();
        EXPECT_EQ(*decoded, call);
    }
}

TEST(MethodCodec, EnvelopesRoundTrip) {
    // Pairs the bytes of an encoder with the result they must decode to, since there is one
    // encoder for each outcome but a single decodeEnvelope.
    const struct {
        QByteArray envelope;
        MethodResult expected;
    } cases[] = {
        {encodeSuccessEnvelope(true), MethodResult::success(true)},
        {encodeSuccessEnvelope({}), MethodResult::success()},
        {encodeErrorEnvelope({"START_ERROR", "boom", Value::List{1, "x"}}),
         MethodResult::error({"START_ERROR", "boom", Value::List{1, "x"}})},
        {encodeNotImplementedEnvelope(), MethodResult::notImplemented()},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeEnvelope(c.envelope);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.expected);
    }
}

TEST(MethodCodec, RejectsMalformedCallsAndEnvelopes) {
    // In order: no bytes, a bare text, a list without arguments, a method that is not text, and
    // one element too many.
    const QByteArray calls[] = {
        {},
        encodeValue("getTlxStatus"),
        encodeValue(Value::List{"getTlxStatus"}),
        encodeValue(Value::List{1, Value()}),
        encodeValue(Value::List{"a", Value(), Value()}),
    };
    for (const QByteArray& bytes : calls) EXPECT_FALSE(decodeMethodCall(bytes).has_value());

    // The lists fail on their first element (missing, an unknown 3, or 0.0 where an integer is
    // needed), on the type of the error code, or on their length, be it too short or too long.
    const QByteArray envelopes[] = {
        {},
        encodeValue(true),
        encodeValue(Value::List{}),
        encodeValue(Value::List{3}),
        encodeValue(Value::List{0}),
        encodeValue(Value::List{0.0, 1}),
        encodeValue(Value::List{1, 7, "message", Value()}),
        encodeValue(Value::List{1, "CODE", "message"}),
        encodeValue(Value::List{2, Value()}),
    };
    for (const QByteArray& bytes : envelopes) EXPECT_FALSE(decodeEnvelope(bytes).has_value());
}

}  // namespace
}  // namespace qm::toolkit
