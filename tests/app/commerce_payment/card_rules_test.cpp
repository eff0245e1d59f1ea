/*
 * Checks the card entry rules as plain functions, without a page or a service: brand detection,
 * checksum, expiry, security code, focus moves and the shaping of typed text. Most checks run
 * through small tables whose rows sit on both sides of a limit, and a failing row prints its input
 * or carries its own name.
 */
#include "app/commerce/card_brand.h"
#include "app/commerce/card_entry_rules.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// One row of the brand table. The name becomes part of the test's name, so it must be unique and
// consist of letters and digits.
struct BrandCase {
    const char* name;
    const char* digits;
    CardType expected;
};

// The rows pair the ends of a range with their neighbours outside it: 2221 and 2720 are
// Mastercard, 2220 and 2721 are not. Short inputs matter because detection runs on unfinished
// numbers. 62212 is still UnionPay, and a sixth digit 6 turns it into Discover, whose range lies
// inside the 62 prefix.
const BrandCase kBrandCases[] = {
    {"Empty", "", CardType::unknown},
    {"OnlyBlanks", " - ", CardType::unknown},
    {"Visa", "4242 4242", CardType::visa},
    {"MastercardPrefix", "5105", CardType::mastercard},
    {"MastercardRangeLow", "2221", CardType::mastercard},
    {"MastercardRangeHigh", "2720", CardType::mastercard},
    {"AboveMastercardRange", "2721", CardType::unknown},
    {"BelowMastercardRange", "2220", CardType::unknown},
    {"TwoNotYetMastercard", "2", CardType::unknown},
    {"ThreeDigitsNotYetMastercard", "222", CardType::unknown},
    {"Amex34", "34", CardType::amex},
    {"Amex37", "3782", CardType::amex},
    {"Discover6011", "6011 0000", CardType::discover},
    {"DiscoverRangeLow", "622126", CardType::discover},
    {"DiscoverRangeHigh", "622925", CardType::discover},
    {"UnionPayBelowDiscoverRange", "622125", CardType::unionpay},
    {"UnionPayAboveDiscoverRange", "622926", CardType::unionpay},
    {"UnionPayWhileRangeIsShort", "62212", CardType::unionpay},
    {"SixAlone", "6", CardType::unknown},
    {"SixtyFour", "64", CardType::unknown},
    {"Discover644", "644", CardType::discover},
    {"Discover649", "649", CardType::discover},
    {"Discover65", "65", CardType::discover},
    {"JcbLow", "3528", CardType::jcb},
    {"JcbHigh", "3589", CardType::jcb},
    {"BelowJcb", "3527", CardType::unknown},
    {"UnionPay", "6200", CardType::unionpay},
};

class BrandTest : public testing::TestWithParam<BrandCase> {};

TEST_P(BrandTest, DetectsTheFirstMatchingRow) {
    const BrandCase& c = GetParam();
    EXPECT_EQ(detectCardBrand(QString::fromLatin1(c.digits)), c.expected) << toString(detectCardBrand(QString::fromLatin1(c.digits))).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Brands, BrandTest, testing::ValuesIn(kBrandCases), [](const auto& info) { return std::string(info.param.name); });

TEST(CardBrand, ColoursAndTextForms) {
    // The colours are written with alpha first, so the leading ff means fully opaque.
    EXPECT_EQ(cardBrandColor(CardType::visa), 0xff1a1f71u);
    EXPECT_EQ(cardBrandColor(CardType::unionpay), 0xff003b6fu);
    EXPECT_EQ(cardBrandColor(CardType::unknown), 0xff9e9e9eu);
    EXPECT_EQ(toString(CardType::amex), QStringLiteral("CardType.amex"));
}

TEST(Luhn, ChecksLengthAndSum) {
    struct Case {
        const char* number;
        bool valid;
    };
    // In the first row every second digit from the right is doubled: eight 4s give 64, eight 2s
    // add 16, and 80 is divisible by 10. Ending in 1 the sum is 79 and fails. An empty text would
    // sum to 0, so it takes the length rule to refuse it.
    const Case cases[] = {
        {"4242 4242 4242 4242", true},
        {"4242 4242 4242 4241", false},  // last digit changed
        {"378282246310005", true},       // 15 digits
        {"4222222222222", true},         // 13 digits
        {"422222222222", false},         // 12 digits: too short even with a good sum
        {"6011111111111117", true},
        {"4000000000000000006", true},   // 19 digits
        {"40000000000000000006", false}, // 20 digits
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(luhnValid(QString::fromLatin1(c.number)), c.valid) << c.number;
}

TEST(Expiry, ValidFromTheCurrentMonthOn) {
    // A fixed day keeps the table valid however late the test runs. It lies in the middle of a
    // month to show that a card lasts through its expiry month.
    const QDate today(2026, 5, 17);
    struct Case {
        const char* text;
        bool valid;
    };
    // 12/25 has a later month in an earlier year and 01/27 the reverse, so comparing months alone
    // would get both wrong. The other refused rows have a month outside 1 to 12 or break the
    // two-digit, slash, two-digit shape.
    const Case cases[] = {
        {"05/26", true},  {"04/26", false}, {"12/26", true}, {"01/27", true}, {"12/25", false},
        {"00/27", false}, {"13/27", false}, {"0527", false}, {"5/26", false}, {"05/2", false},
        {"ab/cd", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(expiryValid(QString::fromLatin1(c.text), today), c.valid) << c.text;
}

TEST(Cvc, LengthFollowsTheBrand) {
    EXPECT_TRUE(cvcValid(u"1234", CardType::amex));
    EXPECT_FALSE(cvcValid(u"123", CardType::amex));
    // An unknown brand follows the three-digit rule too, so Amex is the single exception.
    for (const CardType brand : {CardType::visa, CardType::mastercard, CardType::discover, CardType::jcb, CardType::unionpay, CardType::unknown}) {
        EXPECT_TRUE(cvcValid(u"123", brand)) << toString(brand).toStdString();
        EXPECT_FALSE(cvcValid(u"1234", brand)) << toString(brand).toStdString();
        EXPECT_FALSE(cvcValid(u"12", brand)) << toString(brand).toStdString();
    }
}

TEST(FocusMoves, AfterSixteenDigitsAndAFullExpiry) {
    // Completeness counts digits without regard to the brand, so the focus does not move on by
    // itself after an Amex number.
    EXPECT_FALSE(numberComplete(u"3782 822463 10005"));  // a whole Amex number has 15 digits
    EXPECT_TRUE(numberComplete(u"4242 4242 4242 4242"));
    EXPECT_TRUE(expiryComplete(u"13/99"));  // moves on even when invalid
    EXPECT_FALSE(expiryComplete(u"12/2"));
}

TEST(Formatters, ShapeTheNumberAndTheExpiry) {
    struct Case {
        // A plain function pointer lets both formatters share one table; each gets the whole text
        // of the field after an edit.
        QString (*format)(QStringView);
        const char* edited;
        const char* shown;
    };
    const Case cases[] = {
        {formatCardNumber, "", ""},
        {formatCardNumber, "4242", "4242"},
        {formatCardNumber, "42424", "4242 4"},
        {formatCardNumber, "4242 4242 4242 42424", "4242 4242 4242 4242"},  // a 17th digit is dropped
        {formatCardNumber, "4a2-4 2", "4242"},
        {formatCardExpiry, "", ""},
        {formatCardExpiry, "1", "1"},
        {formatCardExpiry, "12", "12"},
        {formatCardExpiry, "122", "12/2"},
        {formatCardExpiry, "1229", "12/29"},
        {formatCardExpiry, "12/295", "12/29"},
        {formatCardExpiry, "12/", "12"},  // deleting the third digit drops the slash
        {formatCardExpiry, "ab", ""},
    };
    // The slash appears with the third digit, not the second. If "12" already became "12/",
    // deleting the slash would bring it straight back and the user could not erase any further.
    for (const Case& c : cases) EXPECT_EQ(c.format(QString::fromLatin1(c.edited)), QString::fromLatin1(c.shown)) << c.edited;
}

TEST(SplitExpiry, GivesMonthAndFourDigitYear) {
    const auto expiry = splitExpiry(u"07/29");
    ASSERT_TRUE(expiry);
    EXPECT_EQ(expiry->month, QStringLiteral("07"));
    // A two-digit year is placed in the 2000s, so 29 becomes 2029.
    EXPECT_EQ(expiry->year, QStringLiteral("2029"));
    // Blanks around the slash are ignored, and a year that already has four digits is kept.
    EXPECT_EQ(splitExpiry(u"7 / 2031")->year, QStringLiteral("2031"));
    // Exactly one slash is required; with none or two there is no result.
    EXPECT_FALSE(splitExpiry(u"0729"));
    EXPECT_FALSE(splitExpiry(u"07/29/1"));
}

}  // namespace
}  // namespace qm
