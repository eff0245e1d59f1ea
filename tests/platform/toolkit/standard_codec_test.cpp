/*
 * Checks the binary value codec in both directions: values must come back equal and with the same
 * type, and damaged bytes must give a format error. Two tables drive the parameterised tests, one
 * of values that are encoded and decoded again, one of byte strings that are decoded directly.
 * Both tables use nested() to test the depth limit from either side. The remaining tests cover the
 * split between integers and doubles and messages cut off at every length.
 */
#include "platform/toolkit/standard_codec.h"
#include "value_printer.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm::toolkit {
namespace {

// Wraps the integer 1 in the given number of lists: nested(0) is a plain 1, nested(2) is [[1]].
// The depth therefore counts the containers around the innermost value.
Value nested(int depth) {
    Value value = 1;
    for (int i = 0; i < depth; ++i) value = Value::List{value};
    return value;
}

struct RoundTrip {
    const char* name;
    Value value;
};

// Besides plain values, the table holds the ends of the integer range, special doubles, text with
// a zero byte inside, which must not cut it short, and lists nested exactly as deep as the decoder
// accepts.
const RoundTrip kRoundTrips[] = {
    {"Null", Value()},
    {"True", true},
    {"False", false},
    {"Zero", 0},
    {"MinusOne", -1},
    {"Int64Min", std::numeric_limits<std::int64_t>::min()},
    {"Int64Max", std::numeric_limits<std::int64_t>::max()},
    {"Double", 0.1},
    {"NegativeZero", -0.0},
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"Infinity", -std::numeric_limits<double>::infinity()},
    {"EmptyText", QString()},
    {"UnicodeText", QStringLiteral(u"Grüße, 世界 😀")},
    {"TextWithZeroByte", QString(QChar(0)) + QStringLiteral("x")},
    {"EmptyList", Value::List{}},
    {"MixedList", Value::List{1, 1.0, "1", true, Value(), Value::List{}}},
    {"EmptyMap", Value::Map{}},
    {"Map", Value::Map{{"type", "status"}, {"data", "STARTED"}, {QStringLiteral(u"ключ"), Value::Map{{"", 2}}}}},
    {"NestedToTheLimit", nested(kMaxValueDepth)},
};

class CodecRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(CodecRoundTrip, DecodesWhatItEncoded) {
    const Value& value = GetParam().value;
    const auto decoded = decodeValue(encodeValue(value));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message.toStdString();
    // The NaN row passes only because Value treats a NaN as equal to itself, which a plain
    // comparison of doubles would not.
    EXPECT_EQ(*decoded, value);
    EXPECT_EQ(decoded->type(), value.type());
}

INSTANTIATE_TEST_SUITE_P(Values, CodecRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// An accessor for the wrong kind yields nothing instead of converting, so a caller has to ask for
// the type that was sent.
TEST(CodecTypes, KeepsIntegersAndDoublesApart) {
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_FALSE(Value(1).real());
    EXPECT_FALSE(Value(1.0).integer());
    EXPECT_EQ(decodeValue(encodeValue(2))->integer(), 2);
    EXPECT_EQ(Value(qint64{-3}), Value(-3));
    // 4,000,000,000 does not fit a signed 32-bit integer, whose maximum is 2,147,483,647, so this
    // fails if the value is narrowed on its way in.
    EXPECT_EQ(Value(quint32{4'000'000'000}).integer(), 4'000'000'000);
}

// Takes ints so that a table row can mix numbers such as 0xff with characters; the cast keeps the
// low eight bits of each.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

// Tags: 0 null, 1 false, 2 true, 3 int, 4 double, 5 text, 6 list, 7 map.
struct Malformed {
    const char* name;
    QByteArray bytes;
};

// The rows with huge lengths or counts have next to no bytes behind them and must fail like any
// short input. The two nesting rows are one container over the limit, either kMaxValueDepth + 1
// lists or one map around kMaxValueDepth lists. They rely on encodeValue writing what decodeValue
// refuses.
const Malformed kMalformed[] = {
    {"Empty", {}},
    {"UnknownTag", bytes({8})},
    {"TruncatedInteger", bytes({3, 0x80})},
    {"IntegerOverflows64Bits", bytes({3, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02})},
    {"IntegerLongerThanTenBytes", bytes({3, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00})},
    {"TruncatedDouble", bytes({4, 0, 0, 0})},
    {"TextLongerThanBytes", bytes({5, 4, 'a', 'b'})},
    {"HugeTextLength", bytes({5, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f})},
    {"HugeListCount", bytes({6, 0xff, 0xff, 0xff, 0xff, 0x0f, 0})},
    {"HugeMapCount", bytes({7, 0x80, 0x80, 0x80, 0x80, 0x10})},
    {"ListShorterThanCount", bytes({6, 3, 0, 0})},
    {"InvalidUtf8", bytes({5, 1, 0xff})},
    {"OverlongUtf8", bytes({5, 2, 0xc0, 0x80})},
    {"Utf8Surrogate", bytes({5, 3, 0xed, 0xa0, 0x80})},
    {"TruncatedUtf8", bytes({5, 2, 0xe4, 0xb8})},
    {"InvalidUtf8Key", bytes({7, 1, 1, 0xff, 0})},
    {"RepeatedMapKey", bytes({7, 2, 1, 'k', 0, 1, 'k', 1})},
    {"MapValueMissing", bytes({7, 1, 1, 'k'})},
    {"TrailingBytes", bytes({0, 0})},
    {"NestedTooDeep", encodeValue(nested(kMaxValueDepth + 1))},
    {"MapNestedTooDeep", encodeValue(Value::Map{{"a", nested(kMaxValueDepth)}})},
};

class CodecMalformed : public testing::TestWithParam<Malformed> {};

TEST_P(CodecMalformed, IsAFormatError) {
    const auto decoded = decodeValue(GetParam().bytes);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().kind, Error::Kind::Format);
}

INSTANTIATE_TEST_SUITE_P(Bytes, CodecMalformed, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// This plain test does not clash with the parameterised suite of the same name, which is
// registered as Bytes/CodecMalformed.
TEST(CodecMalformed, EveryTruncationOfAValidMessageIsAnError) {
    // Mixes containers, numbers, text and a bool, so that the cuts fall inside many kinds of
    // value.
    const QByteArray whole = encodeValue(Value::Map{{"list", Value::List{1, 2.5, "three", Value::Map{{"x", true}}}}});
    // Runs from the empty prefix up to one byte short of the whole, which is itself valid and so
    // left out.
    for (qsizetype size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(decodeValue(whole.first(size)).has_value()) << "prefix of " << size << " bytes";
}

}  // namespace
}  // namespace qm::toolkit
