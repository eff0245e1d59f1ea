/*
 * Checks how ISO 8601 text becomes UTC milliseconds since 1970 and how such numbers are written
 * back as text. A table drives the parser, one test per row, and an empty optional marks text that
 * has to be refused. The functions built for particular callers differ mainly in what they make of
 * empty or unreadable text: now, an error or none. Their fixture installs a virtual clock that
 * stands at the instant most of the table uses, so "now" is a known number.
 */
#include "common/clock.h"
#include "common/iso_time.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr std::int64_t k20240501T10 = 1'714'557'600'000;  // 2024-05-01T10:00:00Z

struct ParseCase {
    // Becomes the last part of the test's name, so it must be unique within the table and use only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    // None means that the parser must refuse the text.
    std::optional<std::int64_t> utcMs;
};

// Text without a zone is read as UTC. An offset is subtracted: 12:30 at +02:30 and 05:00 at -0500
// both give 10:00 UTC, and 01:00 on May 2 at +15:00 lands on May 1. Fraction digits past the third
// are cut, while a short fraction is scaled, so .5 gives 500 ms. The year range applies to the UTC
// result: 9999-12-31T23:00 at -02:00 would be 01:00 in the year 10000, so it is refused although
// its local date is in range.
const ParseCase kParseCases[] = {
    {"Utc", "2024-05-01T10:00:00Z", k20240501T10},
    {"NoZoneIsUtc", "2024-05-01T10:00:00", k20240501T10},
    {"LowerCaseMarkers", "2024-05-01t10:00:00z", k20240501T10},
    {"BlankSeparator", "2024-05-01 10:00:00Z", k20240501T10},
    {"NoSeconds", "2024-05-01T10:00", k20240501T10},
    {"Millis", "2024-05-01T10:00:00.123Z", k20240501T10 + 123},
    {"ShortFraction", "2024-05-01T10:00:00.5Z", k20240501T10 + 500},
    {"NineFractionDigitsCutToMillis", "2024-05-01T10:00:00.123456789Z", k20240501T10 + 123},
    {"CommaFraction", "2024-05-01T10:00:00,25", k20240501T10 + 250},
    {"PositiveOffsetWithColon", "2024-05-01T12:30:00+02:30", k20240501T10},
    {"NegativeOffsetWithoutColon", "2024-05-01T05:00:00-0500", k20240501T10},
    {"OffsetHoursOnly", "2024-05-01T11:00:00+01", k20240501T10},
    {"OffsetCrossesTheDate", "2024-05-02T01:00:00+15:00", k20240501T10},
    {"DateOnlyIsMidnightUtc", "2024-05-01", k20240501T10 - 36'000'000},
    {"LeapDay", "2024-02-29T00:00:00Z", 1'709'164'800'000},
    {"Epoch", "1970-01-01T00:00:00Z", 0},
    {"BeforeEpoch", "1969-12-31T23:59:59.999Z", -1},
    {"Empty", "", std::nullopt},
    {"Garbage", "yesterday", std::nullopt},
    {"NoLeapDay", "2023-02-29T00:00:00Z", std::nullopt},
    {"Month13", "2024-13-01T00:00:00Z", std::nullopt},
    {"Hour24", "2024-05-01T24:00:00Z", std::nullopt},
    {"Minute60", "2024-05-01T10:60:00Z", std::nullopt},
    {"ShortYear", "24-05-01", std::nullopt},
    {"DateWithZoneButNoTime", "2024-05-01Z", std::nullopt},
    {"ZoneAppendedTwice", "2024-05-01T10:00:00ZZ", std::nullopt},
    {"OffsetThenZ", "2024-05-01T10:00:00+02:00Z", std::nullopt},
    {"PointWithoutDigits", "2024-05-01T10:00:00.Z", std::nullopt},
    {"TrailingText", "2024-05-01T10:00:00Z tomorrow", std::nullopt},
    {"OffsetOutOfRange", "2024-05-01T10:00:00+24:00", std::nullopt},
    {"FirstInstant", "0000-01-01T00:00:00Z", -62'167'219'200'000},
    {"OffsetMovesBeforeYearZero", "0000-01-01T00:09+02", std::nullopt},
    {"OffsetMovesAfterYear9999", "9999-12-31T23:00:00-02:00", std::nullopt},
    {"NonAsciiDigits", "２０２４-05-01", std::nullopt},
};

class Iso8601Test : public testing::TestWithParam<ParseCase> {};

TEST_P(Iso8601Test, Parses) {
    const auto& c = GetParam();
    // The text goes through fromUtf8 because the last row holds full-width digits, which are valid
    // characters but must not pass as ASCII digits.
    EXPECT_EQ(qm::parseIso8601(QString::fromUtf8(c.text)), c.utcMs);
}

INSTANTIATE_TEST_SUITE_P(Table, Iso8601Test, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

class IsoRulesTest : public testing::Test {
protected:
    IsoRulesTest() { qm::Clock::setInstance(&clock); }
    // The destructor body runs before the members are destroyed, so the shared clock pointer is
    // reset while the clock still exists.
    ~IsoRulesTest() override { qm::Clock::setInstance(nullptr); }
    qm::VirtualClock clock{k20240501T10};
};

TEST_F(IsoRulesTest, ParseIsoTimeReadsEmptyAsNowAndFailsOnGarbage) {
    EXPECT_EQ(qm::parseIsoTime(u"2024-05-01T10:00:00").value(), k20240501T10);
    EXPECT_EQ(qm::parseIsoTime(u"2024-05-01T10:00:00Z").value(), k20240501T10);
    EXPECT_EQ(qm::parseIsoTime(u"2024-05-01T12:00:00+02:00").value(), k20240501T10);
    EXPECT_EQ(qm::parseIsoTime(QString()).value(), k20240501T10);
    const auto bad = qm::parseIsoTime(u"soon");
    // A fatal check, because error() is read next and that needs a failed result.
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, qm::Error::Kind::Format);
}

// The empty text that parseIsoTime reads as now gives none here, so a caller can tell a missing
// time from a real one.
TEST_F(IsoRulesTest, ParseIsoTimeOrNullGivesNoneForEmptyOrGarbage) {
    EXPECT_EQ(qm::parseIsoTimeOrNull(u"2024-05-01T10:00:00"), k20240501T10);
    EXPECT_EQ(qm::parseIsoTimeOrNull(QString()), std::nullopt);
    EXPECT_EQ(qm::parseIsoTimeOrNull(u"soon"), std::nullopt);
}

TEST_F(IsoRulesTest, ParseResponseTimeReadsZonelessAsUtcAndGarbageAsNow) {
    // The inputs lie about one hour (3'600'000 ms) before the fixture's now, so a time that was
    // really parsed cannot be confused with the fallback to now in the last two checks.
    EXPECT_EQ(qm::parseResponseTime(u"2024-05-01T09:00:00.123456789Z"), k20240501T10 - 3'600'000 + 123);
    EXPECT_EQ(qm::parseResponseTime(u"2024-05-01T09:00:00+00:00"), k20240501T10 - 3'600'000);
    EXPECT_EQ(qm::parseResponseTime(u"2024-05-01T09:00:00.25"), k20240501T10 - 3'600'000 + 250);
    EXPECT_EQ(qm::parseResponseTime(QString()), k20240501T10);
    EXPECT_EQ(qm::parseResponseTime(u"not a time"), k20240501T10);
}

// Unreadable text counts as past, just like empty text. A time equal to now is not past:
// 09:59:59.999 is, 10:00:00 is not.
TEST_F(IsoRulesTest, IsPastOrEmptyComparesStrictlyWithNow) {
    struct Case { const char* text; bool past; };
    const Case cases[] = {
        {"", true},
        {"garbage", true},
        {"2024-05-01T09:59:59.999Z", true},
        {"2024-05-01T10:00:00Z", false},
        {"2024-05-01T10:00:00.001", false},
    };
    for (const auto& c : cases) EXPECT_EQ(qm::isPastOrEmpty(QString::fromUtf8(c.text)), c.past) << c.text;
    EXPECT_EQ(qm::nowUtc(), k20240501T10);
}

TEST(FormatIsoUtcTest, WritesMillisecondsAndZAndReadsBack) {
    struct Case { std::int64_t ms; const char* text; };
    // The fraction is padded to three digits, so 7 ms is written .007 and a whole second .000. The
    // row with -1 steps back across the epoch, and the last row is the final millisecond of the
    // year 9999.
    const Case cases[] = {
        {k20240501T10 + 7, "2024-05-01T10:00:00.007Z"},
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {1'709'164'800'000, "2024-02-29T00:00:00.000Z"},
        {253'402'300'799'999, "9999-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qm::formatIsoUtc(c.ms), QString::fromLatin1(c.text));
        // Reading the output back ties the two directions together: a change to the written form
        // that the parser does not follow fails here.
        EXPECT_EQ(qm::parseIso8601(qm::formatIsoUtc(c.ms)), c.ms);
    }
}

}  // namespace
