/*
 * Checks a buffer that follows a growing log file and keeps its newest lines. Bytes read on a
 * worker thread are cut into lines; an unfinished line or character waits for the next read. Tests
 * append to a real file, advance a virtual clock to start a read, then give the worker real time
 * to return before they look at the lines. Reading takes both a path and a watcher, and clearing
 * or truncating the file makes the buffer start over.
 */
#include "app/connection/service_log_buffer.h"
#include "fake_host.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm {
namespace {

struct TailCase {
    const char* name;
    QByteArray bytes;
    // How many bytes at the end must wait for the next read; zero means that all of them can be
    // decoded now.
    qsizetype held;
};

// The lead byte tells how long a character is: e2 announces three bytes, so with e2 82 two are
// held back until the third comes. A lone 80 has no lead, and ff can never start a character.
// Holding those back would wait for an end that never comes.
const TailCase kTails[] = {
    {"Ascii", "abc\n", 0},
    {"WholeTwoByte", "caf\xc3\xa9", 0},
    {"CutTwoByte", "caf\xc3", 1},
    {"CutThreeByteAfterOne", "x\xe2", 1},
    {"CutThreeByteAfterTwo", "x\xe2\x82", 2},
    {"WholeThreeByte", "x\xe2\x82\xac", 0},
    {"CutFourByteAfterThree", "\xf0\x9f\x98", 3},
    {"WholeFourByte", "\xf0\x9f\x98\x80", 0},
    {"StrayContinuation", "x\x80", 0},
    {"NeverALead", "x\xff", 0},
    {"Empty", "", 0},
};

class IncompleteUtf8Tail : public testing::TestWithParam<TailCase> {};

TEST_P(IncompleteUtf8Tail, HoldsBackOnlyACharacterStillBeingWritten) {
    EXPECT_EQ(incompleteUtf8Tail(GetParam().bytes), GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(Table, IncompleteUtf8Tail, testing::ValuesIn(kTails),
                         [](const auto& info) { return std::string(info.param.name); });

// Both ends are included, so numbered(2, 1001) has 1000 lines.
QStringList numbered(int from, int to) {
    QStringList lines;
    for (int i = from; i <= to; ++i) lines << QStringLiteral("line %1").arg(i);
    return lines;
}

TEST(ExportLogText, ShowsTheLastThousandWithACountLine) {
    const QString exported = exportLogText(numbered(1, 1001), QStringLiteral("2024-05-01T10:00:00.000"));
    const QStringList parts = exported.split(QLatin1Char('\n'));
    EXPECT_EQ(parts.mid(0, 5), (QStringList{"=== Service Logs ===", "Exported at: 2024-05-01T10:00:00.000", "Total entries: 1001",
                                            "(showing last 1000 of 1001 entries)", ""}));
    EXPECT_EQ(parts.mid(5, 1000), numbered(2, 1001));
    // The text ends with a line break, so splitting it leaves an empty last part.
    EXPECT_EQ(parts.last(), QString());

    // Exactly 1000 entries fit, so the count line appears from 1001 on.
    EXPECT_FALSE(exportLogText(numbered(1, 1000), QString()).contains(QStringLiteral("showing last")));
}

// A log file that other processes append to, tailed every second on a virtual clock.
class LogTail : public testing::Test {
protected:
    void SetUp() override {
        Clock::setInstance(&clock);
        path = dir.path() + QStringLiteral("/debug.log");
    }
    void TearDown() override {
        // Disposed while the virtual clock is still the global one, and before the temporary
        // folder goes away.
        buffer.dispose();
        Clock::setInstance(nullptr);
    }

    void start(ServiceLogBuffer::LogPull pull = {}) {
        // Watched first, so the read starts as soon as the path is known; the tick of zero then
        // collects its result.
        buffer.setWatched(true);
        QCoro::waitFor(buffer.initLogFile([this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(path); },
                                          std::move(pull)));
        tick(Millis(0));
    }
    void append(const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(bytes);
    }
    // Lets a tick's read (on a worker thread) come back.
    void tick(Millis by = ServiceLogBuffer::kTailInterval) {
        clock.advance(by);
        // The worker runs in real time, which the virtual clock cannot move. Twenty rounds give it
        // at least 40 ms.
        for (int i = 0; i < 20; ++i) {
            test::settle();
            QThread::msleep(2);
        }
    }

    VirtualClock clock;
    QTemporaryDir dir;
    QString path;
    ServiceLogBuffer buffer;
};

TEST_F(LogTail, PartialLinesWaitForTheirEnd) {
    // "b" has no line break yet and is held back; the "c" of the next write completes it to "bc".
    append("[10:00:00.000] [I] a\nb");
    start();
    EXPECT_EQ(buffer.logLines(), QStringList{QStringLiteral("[10:00:00.000] [I] a")});
    // The line of two spaces and the one with a lone carriage return are blank and dropped. "d"
    // keeps its carriage return, as lines are cut at the line feed alone.
    append("c\n  \n\r\nd\r\n");
    tick();
    EXPECT_EQ(buffer.logLines(), (QStringList{QStringLiteral("[10:00:00.000] [I] a"), QStringLiteral("bc"), QStringLiteral("d\r")}));
}

TEST_F(LogTail, SplitCharacterIsCarriedOverNotReplaced) {
    // Both characters are split between writes: c3 waits for a9, then e2 82 waits for ac. Decoding
    // each read by itself would leave replacement characters.
    append("caf\xc3");
    start();
    append("\xa9 \xe2\x82");
    tick();
    append("\xac\n");
    tick();
    EXPECT_EQ(buffer.logLines(), QStringList{QStringLiteral("café €")});
}

// A large log was once read whole at every start.
TEST_F(LogTail, LargeFileIsReadFromItsNewestLinesOnly) {
    QByteArray old;
    // Three times what one read may take, so the start of the file must be skipped.
    for (int i = 0; old.size() < 3 * ServiceLogBuffer::kMaxReadBytes; ++i) old += "[10:00:00.000] [I] old line " + QByteArray::number(i) + "\n";
    append(old);
    append("[10:00:01.000] [I] newest\n");
    start();
    const QStringList lines = buffer.logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("[10:00:01.000] [I] newest"));
    EXPECT_LE(lines.size(), ServiceLogBuffer::kMaxLines);
    // The read begins somewhere inside the file, probably in the middle of a line, and that first
    // piece must be thrown away.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[10:00:00.000] [I] old line "))) << "a cut line was kept: " << lines.first().toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("[10:00:00.000] [I] old line 0")));
}

TEST_F(LogTail, MalformedBytesBecomeReplacementCharacters) {
    append("bad \xff byte\n");
    start();
    EXPECT_EQ(buffer.logLines(), QStringList{QStringLiteral("bad \uFFFD byte")});
}

// The file shrinks from 14 bytes to 4, below the point already read. The buffer must then read
// from the start and replace its old lines, not add to them.
TEST_F(LogTail, ShrunkOrReplacedFileIsReadAgainFromItsStart) {
    append("one\ntwo\nthree\n");
    start();
    ASSERT_EQ(buffer.logLines().size(), 3);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("new\n");
    }
    tick();
    EXPECT_EQ(buffer.logLines(), QStringList{QStringLiteral("new")});
}

TEST_F(LogTail, BlankChunkNotifiesNobody) {
    append("x\n");
    start();
    // Attached after the first read, whose own notice is not to be counted.
    QSignalSpy spy(&buffer, &ServiceLogBuffer::changed);
    append("\n \n");
    tick();
    EXPECT_EQ(spy.size(), 0);
}

TEST_F(LogTail, KeepsTheNewest7000) {
    // The last line needs its line break too, or it would count as unfinished and not be kept.
    buffer.appendLogText(numbered(1, 7001).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_EQ(buffer.logLines(), numbered(2, 7001));
}

// The read started before the clearing may come back after it with "stale". Its result must be
// discarded, and the next read must begin at the start of the emptied file to find "fresh".
TEST_F(LogTail, ClearEmptiesFileAndBufferAndDropsAReadInFlight) {
    append("old\n");
    start();
    append("stale\n");
    clock.advance(ServiceLogBuffer::kTailInterval);  // a read starts on the worker
    QCoro::waitFor(buffer.clearLogs());
    tick(Millis(0));
    EXPECT_TRUE(buffer.logLines().isEmpty());
    EXPECT_EQ(QFileInfo(path).size(), 0);
    append("fresh\n");
    tick();
    EXPECT_EQ(buffer.logLines(), QStringList{QStringLiteral("fresh")});
}

TEST_F(LogTail, NoPathMeansNoTicker) {
    buffer.setWatched(true);
    QCoro::waitFor(buffer.initLogFile([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }));
    // Being watched is not enough: without a path there is nothing to read, so no timer may run.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// The file was once read every second from the start, watched or not, and a missing one too.
TEST_F(LogTail, ReadsOnlyWhileWatched) {
    append("early\n");
    QCoro::waitFor(buffer.initLogFile([this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(path); }));
    tick();
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_TRUE(buffer.logLines().isEmpty());

    buffer.setWatched(true);
    tick(Millis(0));
    EXPECT_EQ(buffer.logLines(), QStringList{QStringLiteral("early")}) << "read at once when watched";
    append("later\n");
    tick();
    EXPECT_EQ(buffer.logLines().size(), 2);

    buffer.setWatched(false);
    // The timer is stopped at once, not left to find out at its next tick that nobody watches.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    append("unseen\n");
    tick();
    EXPECT_EQ(buffer.logLines().size(), 2);
    QCoro::waitFor(buffer.tailLogFile());
    tick(Millis(0));
    EXPECT_EQ(buffer.logLines().last(), QStringLiteral("unseen")) << "a read on demand still works";
}

// The host's pull and the file's read were two timers; now one step reads what the pull wrote.
TEST_F(LogTail, EachTickPullsThenReadsWhatThePullWrote) {
    int pulls = 0;
    start([this, &pulls]() -> QCoro::Task<bool> {
        ++pulls;
        append("pulled " + QByteArray::number(pulls) + "\n");
        co_return true;
    });
    EXPECT_EQ(pulls, 1);
    EXPECT_EQ(buffer.logLines(), QStringList{QStringLiteral("pulled 1")});
    tick();
    EXPECT_EQ(pulls, 2);
    // Were the file read before the pull, the last line would still be "pulled 1" here.
    EXPECT_EQ(buffer.logLines().last(), QStringLiteral("pulled 2"));
}

}  // namespace
}  // namespace qm
