/*
 * Checks that the Base64 and UTF-8 decoders accept only well-formed input and report anything else
 * as a format error. Each has a table in which a missing result marks input to refuse, and
 * accepted rows are also converted back to prove that nothing is lost.
 */
#include "common/base64.h"
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Base64Case {
    const char* name;
    QByteArray text;
    std::optional<QByteArray> bytes;
};

// Padding must be present and stand at the end. The last two rows look well formed but carry bits
// that no byte uses: before two pads the low four bits must be zero, as in g (32) but not h (33),
// and before one pad the low two, as in 8 (60) but not 9 (61).
const Base64Case kBase64Cases[] = {
    {"Empty", "", QByteArray()},
    {"TwoPads", "Zg==", QByteArray("f")},
    {"OnePad", "Zm8=", QByteArray("fo")},
    {"NoPad", "Zm9v", QByteArray("foo")},
    {"AllAlphabet", "+/+/", QByteArray("\xfb\xff\xbf")},
    {"Binary", "AP8A", QByteArray("\x00\xff\x00", 3)},
    {"MissingPadding", "Zg", std::nullopt},
    {"WrongLength", "Zm9vY", std::nullopt},
    {"UrlAlphabet", "-_-_", std::nullopt},
    {"LineBreak", "Zm9v\nZm9v", std::nullopt},
    {"Blank", "Zm9 ", std::nullopt},
    {"PaddingInTheMiddle", "Zg==Zg==", std::nullopt},
    {"ThreePads", "Z===", std::nullopt},
    {"OnlyPadding", "====", std::nullopt},
    {"TrailingBitsAfterTwoPads", "Zh==", std::nullopt},
    {"TrailingBitsAfterOnePad", "Zm9=", std::nullopt},
};

class Base64Test : public testing::TestWithParam<Base64Case> {};

TEST_P(Base64Test, DecodesStrictly) {
    const auto& c = GetParam();
    const auto decoded = qm::decodeBase64(QByteArrayView(c.text));
    if (c.bytes) {
        ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
        EXPECT_EQ(*decoded, *c.bytes);
        // Encoding gives the same text back because each byte sequence has just one accepted
        // spelling.
        EXPECT_EQ(qm::encodeBase64(*c.bytes), c.text);
    } else {
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind, qm::Error::Kind::Format);
    }
    // The overload for text must agree with the one for bytes, down to the error.
    EXPECT_EQ(qm::decodeBase64(QString::fromLatin1(c.text)), decoded);
}

INSTANTIATE_TEST_SUITE_P(Table, Base64Test, testing::ValuesIn(kBase64Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The text has four characters, a valid length, so it is the é that must cause the refusal.
TEST(Base64Test, RejectsNonAsciiText) { EXPECT_FALSE(qm::decodeBase64(QStringView(u"Zm9\u00e9"))); }

struct Utf8Case {
    const char* name;
    QByteArray bytes;
    std::optional<QString> text;
};

// Overlong forms spell a character with more bytes than it needs, as C0 AF does for a slash. F4 8F
// BF BF is U+10FFFF, the last code point, and F4 90 80 80 would be one past it. The NUL row gives
// its length explicitly because the text would otherwise end at the zero.
const Utf8Case kUtf8Cases[] = {
    {"Ascii", "abc", QStringLiteral("abc")},
    {"TwoThreeAndFourBytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", QStringLiteral(u"é€😀")},
    {"HighestCodePoint", "\xf4\x8f\xbf\xbf", QString::fromUcs4(U"\U0010FFFF")},
    {"NulIsAllowed", QByteArray("a\0b", 3), QStringView(u"a\0b", 3).toString()},
    {"OverlongSlash", "\xc0\xaf", std::nullopt},
    {"OverlongThreeBytes", "\xe0\x80\xaf", std::nullopt},
    {"OverlongFourBytes", "\xf0\x80\x80\xaf", std::nullopt},
    {"Surrogate", "\xed\xa0\x80", std::nullopt},
    {"AboveUnicode", "\xf4\x90\x80\x80", std::nullopt},
    {"TruncatedAtEnd", "ab\xe2\x82", std::nullopt},
    {"StrayContinuation", "\x80", std::nullopt},
    {"MissingContinuation", "\xc3(", std::nullopt},
    {"InvalidLead", "\xff", std::nullopt},
};

class Utf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, DecodesStrictly) {
    const auto& c = GetParam();
    const auto decoded = qm::decodeUtf8(c.bytes);
    if (c.text) {
        ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
        EXPECT_EQ(*decoded, *c.text);
        // The way through std::string must keep embedded NULs and characters outside the basic
        // plane.
        EXPECT_EQ(qm::fromStdString(qm::toStdString(*c.text)), *c.text);
    } else {
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind, qm::Error::Kind::Format);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Test, testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
