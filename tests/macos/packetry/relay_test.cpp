/*
 * Checks how log lines are kept for and handed to an app that polls for them. The ring numbers
 * lines from 0 as they are appended and answers a cursor with the lines from there on plus the
 * cursor for the next poll. The request parser turns a message into that cursor, and the answer is
 * written as JSON.
 */
#include "macos/Packetry/relay_request.h"
#include "macos/Packetry/relay_ring.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace qm::packetry;

// The text of each line is its own number, so expected slices can be written as number ranges.
RelayRing ringOf(int lines) {
    RelayRing ring;
    ring.enable();
    for (int i = 0; i < lines; ++i) ring.append(QString::number(i));
    return ring;
}

// Both ends are included.
QStringList numbers(int from, int to) {
    QStringList lines;
    for (int i = from; i <= to; ++i) lines.append(QString::number(i));
    return lines;
}

struct SinceCase {
    const char* name;
    int taken;
    qint64 cursor;
    qint64 next;
    QStringList lines;
};

// A cursor outside the retained range gives everything retained. After 3005 lines the first 5 are
// gone, so cursor 2 yields 5 to 3004; cursor 11 after 10 lines must stem from another run and
// yields all ten.
const SinceCase kSinceCases[] = {
    {"EmptyAtZero", 0, 0, 0, {}},
    {"EmptyAhead", 0, 5, 0, {}},
    {"EmptyBehind", 0, -1, 0, {}},
    {"FromStart", 10, 0, 10, numbers(0, 9)},
    {"FromMiddle", 10, 4, 10, numbers(4, 9)},
    {"UpToDate", 10, 10, 10, {}},
    {"FromAnotherRun", 10, 11, 10, numbers(0, 9)},
    {"Negative", 10, -3, 10, numbers(0, 9)},
    {"LowestCursor", 10, std::numeric_limits<qint64>::min(), 10, numbers(0, 9)},
    {"HighestCursor", 10, std::numeric_limits<qint64>::max(), 10, numbers(0, 9)},
    {"DroppedLinesGiveAll", 3005, 2, 3005, numbers(5, 3004)},
    {"LastRetained", 3005, 3004, 3005, {QStringLiteral("3004")}},
};

class RelaySinceTest : public testing::TestWithParam<SinceCase> {};

TEST_P(RelaySinceTest, AnswersNextAndUnseenLines) {
    const auto& c = GetParam();
    EXPECT_EQ(ringOf(c.taken).since(c.cursor), (RelaySlice{c.next, c.lines}));
}

INSTANTIATE_TEST_SUITE_P(Cursors, RelaySinceTest, testing::ValuesIn(kSinceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RelayRingTest, KeepsTheNewest3000AndCountsTheDropped) {
    const RelayRing ring = ringOf(3005);
    EXPECT_EQ(ring.base(), 5);
    EXPECT_EQ(ring.since(0).lines.size(), 3000);
}

// Lines refused before enabling are not counted either: next stays 0.
TEST(RelayRingTest, TakesNothingUntilEnabled) {
    RelayRing ring;
    ring.append(QStringLiteral("lost"));
    EXPECT_EQ(ring.since(0), (RelaySlice{0, {}}));
}

TEST(RelayRequestTest, ReadsCursorsAndLeavesTheRestToEcho) {
    // No cursor means that the message is echoed. One sign is allowed, and a number one above the
    // 64-bit maximum is rejected, not wrapped.
    const struct {
        QByteArray message;
        std::optional<qint64> cursor;
    } cases[] = {
        {"log:0", 0},
        {"log:42", 42},
        {"log:+5", 5},
        {"log:-2", -2},
        {"log:9223372036854775807", std::numeric_limits<qint64>::max()},
        {"log:9223372036854775808", std::nullopt},
        {"log:", std::nullopt},
        {"log:abc", std::nullopt},
        {"log: 5", std::nullopt},
        {"log:5 ", std::nullopt},
        {"log:+-5", std::nullopt},
        {"log:+", std::nullopt},
        {"LOG:5", std::nullopt},
        {"hello", std::nullopt},
        {QByteArray("log:\xff\xfe", 6), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(relayCursorOf(c.message), c.cursor) << c.message.toStdString();
}

TEST(RelayRequestTest, AnswersCompactJson) {
    EXPECT_EQ(relayAnswer({12, {QStringLiteral("[10:00:00.000] [I] a \"b\""), QStringLiteral("é")}}),
              QByteArray(R"({"next":12,"lines":["[10:00:00.000] [I] a \"b\"","é"]})"));
    EXPECT_EQ(relayAnswer({0, {}}), QByteArray(R"({"next":0,"lines":[]})"));
}

}  // namespace
