/*
 * Checks the typed readers over JSON objects, the number conversion and the parsing and encoding
 * of whole documents. For the readers, a table pairs a lambda that runs one reader on a shared
 * document with the text its outcome should give. Small show functions turn values, missing values
 * and errors into that text, so results of many types fit one table and error messages are
 * compared word for word. The remaining tests call the parser, the encoder and the whole-number
 * conversion directly.
 */
#include "common/json.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using qm::Json;

// Names just the kinds listed here. Another kind shows as "?", so a row that expects one needs a
// new case first.
QString kindName(qm::Error::Kind kind) {
    switch (kind) {
    case qm::Error::Kind::Format: return QStringLiteral("Format");
    case qm::Error::Kind::NotFound: return QStringLiteral("NotFound");
    case qm::Error::Kind::Other: return QStringLiteral("Other");
    default: return QStringLiteral("?");
    }
}

// "value" on success, "Kind: message" on failure.
template <typename T>
QString show(const qm::Result<T>& r, std::function<QString(const T&)> text) {
    // The error branch includes the full message, so rewording a reader's message means updating
    // the table as well.
    return r ? text(*r) : kindName(r.error().kind) + QStringLiteral(": ") + r.error().message;
}

QString showInt(const qm::Result<std::int64_t>& r) {
    // The type is spelled out because it cannot be deduced from a lambda passed as a
    // std::function.
    return show<std::int64_t>(r, [](auto v) { return QString::number(v); });
}
QString showOptInt(const qm::Result<std::optional<std::int64_t>>& r) {
    // Two levels are unwrapped: an error is handled by show, and a successful read of a missing
    // value gives "none".
    return show<std::optional<std::int64_t>>(r, [](auto v) { return v ? QString::number(*v) : QStringLiteral("none"); });
}
// Takes a plain optional, since numberAt reports a missing key, null and a wrong kind alike as
// none.
QString showNumber(const std::optional<double>& v) { return v ? QString::number(*v) : QStringLiteral("none"); }
QString showText(const qm::Result<QString>& r) {
    // The quotes make empty text visible as '' and keep it apart from a blank expectation.
    return show<QString>(r, [](const QString& v) { return QStringLiteral("'%1'").arg(v); });
}

struct ReadCase {
    const char* name;
    // Holds both the reader and the key it asks for, so a row needs nothing but the document to
    // run.
    std::function<QString(const Json&)> read;
    QString expected;
};

// The values sit on the borders between kinds. "big" is 2^64 - 1, which fits an unsigned 64-bit
// integer but not a signed one: readInt calls it out of range while readId still writes all its
// digits. "real" is 2.0, a whole number that must nevertheless count as a real. "null" is present
// but must be treated as missing.
const Json kDoc = Json::parse(R"({"int": 3, "big": 18446744073709551615, "neg": -4, "real": 2.0, "half": 2.5,
    "text": "héllo", "null": null, "yes": true, "obj": {"a": 1}, "list": [1, "x"], "numId": 1234567890123})");

// Missing and null are handled alike, but differently by each reader: readInt without a fallback
// fails with NotFound, readOptionalInt gives none, and readText and readId give empty text. A
// fallback replaces a missing value and does not excuse a wrong kind, so "half" with fallback 1 is
// still an error. Widening goes one way: readReal takes the integer 3, but readInt refuses 2.0.
const ReadCase kReadCases[] = {
    {"IntReadsInteger", [](const Json& j) { return showInt(qm::readInt(j, "int")); }, "3"},
    {"IntReadsNegative", [](const Json& j) { return showInt(qm::readInt(j, "neg")); }, "-4"},
    {"IntRefusesWholeReal", [](const Json& j) { return showInt(qm::readInt(j, "real")); },
     "Other: \"real\" should be an integer, not a real"},
    {"IntRefusesText", [](const Json& j) { return showInt(qm::readInt(j, "text")); },
     "Other: \"text\" should be an integer, not a text"},
    {"IntOutOfRange", [](const Json& j) { return showInt(qm::readInt(j, "big")); }, "Other: \"big\" is out of range"},
    {"IntMissing", [](const Json& j) { return showInt(qm::readInt(j, "nope")); }, "NotFound: \"nope\" is missing"},
    {"IntNullIsMissing", [](const Json& j) { return showInt(qm::readInt(j, "null")); }, "NotFound: \"null\" is missing"},
    {"IntFallbackWhenMissing", [](const Json& j) { return showInt(qm::readInt(j, "nope", 1)); }, "1"},
    {"IntFallbackStillChecksKind", [](const Json& j) { return showInt(qm::readInt(j, "half", 1)); },
     "Other: \"half\" should be an integer, not a real"},
    {"OptionalIntNone", [](const Json& j) { return showOptInt(qm::readOptionalInt(j, "null")); }, "none"},
    {"OptionalIntValue", [](const Json& j) { return showOptInt(qm::readOptionalInt(j, "int")); }, "3"},
    {"RealTakesIntegers",
     [](const Json& j) { return show<double>(qm::readReal(j, "int"), [](double v) { return QString::number(v); }); },
     "3"},
    {"RealReadsReal",
     [](const Json& j) { return show<double>(qm::readReal(j, "half"), [](double v) { return QString::number(v); }); },
     "2.5"},
    {"BoolReadsBool",
     [](const Json& j) { return show<bool>(qm::readBool(j, "yes"), [](bool v) { return QString::number(v); }); },
     "1"},
    {"BoolRefusesInteger",
     [](const Json& j) { return show<bool>(qm::readBool(j, "int"), [](bool v) { return QString::number(v); }); },
     "Other: \"int\" should be a boolean, not an integer"},
    {"TextReadsUtf8", [](const Json& j) { return showText(qm::readText(j, "text")); }, "'héllo'"},
    {"TextMissingIsEmpty", [](const Json& j) { return showText(qm::readText(j, "nope")); }, "''"},
    {"TextNullIsEmpty", [](const Json& j) { return showText(qm::readText(j, "null")); }, "''"},
    {"TextFallback", [](const Json& j) { return showText(qm::readText(j, "nope", QStringLiteral("pending"))); },
     "'pending'"},
    {"TextRefusesNumber", [](const Json& j) { return showText(qm::readText(j, "int")); },
     "Other: \"int\" should be a text, not an integer"},
    {"IdFromNumber", [](const Json& j) { return showText(qm::readId(j, "numId")); }, "'1234567890123'"},
    {"IdFromUnsigned", [](const Json& j) { return showText(qm::readId(j, "big")); }, "'18446744073709551615'"},
    {"IdFromText", [](const Json& j) { return showText(qm::readId(j, "text")); }, "'héllo'"},
    {"IdMissingIsEmpty", [](const Json& j) { return showText(qm::readId(j, "nope")); }, "''"},
    {"IdRefusesReal", [](const Json& j) { return showText(qm::readId(j, "real")); },
     "Other: \"real\" should be a text or an integer, not a real"},
    {"ObjectReadsObject",
     [](const Json& j) { return show<Json>(qm::readObject(j, "obj"), [](const Json& v) { return qm::encodeJsonText(v); }); },
     "{\"a\":1}"},
    {"ObjectRefusesList",
     [](const Json& j) { return show<Json>(qm::readObject(j, "list"), [](const Json& v) { return qm::encodeJsonText(v); }); },
     "Other: \"list\" should be an object, not a list"},
    {"ArrayReadsList",
     [](const Json& j) { return show<Json>(qm::readArray(j, "list"), [](const Json& v) { return qm::encodeJsonText(v); }); },
     "[1,\"x\"]"},
    {"OptionalArrayMissing",
     [](const Json& j) {
         // Here a missing list is a success that holds none, so the lambda has to check the
         // optional before it encodes.
         return show<std::optional<Json>>(qm::readOptionalArray(j, "nope"),
                                          [](const auto& v) { return v ? qm::encodeJsonText(*v) : QStringLiteral("none"); });
     },
     "none"},
    {"NotAnObject", [](const Json& j) { return showInt(qm::readInt(j["list"], "int")); },
     "Other: expected an object holding \"int\", not a list"},
    {"NumberAtTakesIntegers", [](const Json& j) { return showNumber(qm::numberAt(j, "int")); }, "3"},
    {"NumberAtReadsReal", [](const Json& j) { return showNumber(qm::numberAt(j, "half")); }, "2.5"},
    {"NumberAtMissing", [](const Json& j) { return showNumber(qm::numberAt(j, "nope")); }, "none"},
    {"NumberAtNull", [](const Json& j) { return showNumber(qm::numberAt(j, "null")); }, "none"},
    {"NumberAtText", [](const Json& j) { return showNumber(qm::numberAt(j, "text")); }, "none"},
    {"NumberAtNotAnObject", [](const Json& j) { return showNumber(qm::numberAt(j["list"], "int")); }, "none"},
};

class JsonReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(JsonReadTest, ReadsWithKindChecks) {
    const auto& c = GetParam();
    // The document is passed in at run time, so the lambdas capture nothing and the rows cannot
    // affect each other.
    EXPECT_EQ(c.read(kDoc), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonReadTest, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonTest, ParseAndEncodeKeepKeyOrderAndNumberKinds) {
    const QByteArray text = R"({"z":1,"a":1.0,"m":[true,null,"\u00e9"],"big":18446744073709551615,"neg":-0.5})";
    const auto parsed = qm::parseJson(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(qm::encodeJson(*parsed), QByteArray(R"({"z":1,"a":1.0,"m":[true,null,"é"],"big":18446744073709551615,"neg":-0.5})"));
    EXPECT_EQ(qm::encodeJsonText(Json::parse(R"( { "k" : [ 1 , 2 ] } )")), QStringLiteral(R"({"k":[1,2]})"));
}

// Converting a double beyond the range of int64 is undefined in C++, so the range has to be
// checked first. The limit is exact for integers: 9223372036854775807 passes and one more gives
// none. Rounding decides the rest: -7.9 toward zero is -7, and 6.5 to the nearest is 7. Text
// holding a digit is not a number.
TEST(JsonTest, WholeNumbersAreRangeCheckedBeforeConversion) {
    struct Case {
        const char* json;
        qm::Rounding rounding;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"7", qm::Rounding::TowardZero, 7},
        {"-7.9", qm::Rounding::TowardZero, -7},
        {"6.5", qm::Rounding::Nearest, 7},
        {"9223372036854775807", qm::Rounding::TowardZero, INT64_MAX},
        {"9223372036854775808", qm::Rounding::TowardZero, std::nullopt},
        {"1e19", qm::Rounding::TowardZero, std::nullopt},
        {"-1e300", qm::Rounding::Nearest, std::nullopt},
        {"\"3\"", qm::Rounding::TowardZero, std::nullopt},
        {"null", qm::Rounding::TowardZero, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(qm::wholeNumber(Json::parse(c.json), c.rounding), c.expected) << c.json;
}

TEST(JsonTest, BadDocumentsAreFormatErrors) {
    // Besides broken syntax, this covers a second value after a complete one, bytes that are not
    // valid UTF-8 both outside and inside a string, and nesting one level past kMaxJsonDepth.
    const QByteArray bad[] = {"", "{", "{\"a\":1,}", "[1] 2", "\xff", "{\"a\":\"\xc0\xaf\"}",
                              QByteArray(qm::kMaxJsonDepth + 1, '[') + QByteArray(qm::kMaxJsonDepth + 1, ']')};
    for (const auto& text : bad) {
        const auto parsed = qm::parseJson(text);
        // The failure message is cut to 20 bytes because the deeply nested document would
        // otherwise fill the output with brackets.
        ASSERT_FALSE(parsed) << text.left(20).toStdString();
        EXPECT_EQ(parsed.error().kind, qm::Error::Kind::Format);
    }
    // Exactly kMaxJsonDepth levels must still parse, which together with the list above fixes the
    // limit to a single value.
    const auto deepButAllowed = QByteArray(qm::kMaxJsonDepth, '[') + QByteArray(qm::kMaxJsonDepth, ']');
    EXPECT_TRUE(qm::parseJson(deepButAllowed));
    // Brackets inside strings are text, and an escaped quote does not end its string, so this
    // document is just one level deep.
    EXPECT_TRUE(qm::parseJson(R"(["[[[[", "\"[[["])"));
}

}  // namespace
