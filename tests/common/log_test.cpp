/*
 * Checks the log from the line a caller writes to where it ends up: a capture in memory, Qt's
 * message handler or a file. While a Capture is in scope the tests read the written lines back
 * from it. The file tests use a temporary directory and a virtual clock, so that times and sizes
 * are exact. The last test writes from several threads at once to show that lines are neither lost
 * nor mixed.
 */
#include "common/clock.h"
#include "common/log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

using qm::log::Entry;
using qm::log::Level;

TEST(LogTest, LoggerWritesItsPrefixAndLevel) {
    qm::log::Capture capture;
    const qm::Logger logger(QStringLiteral("[ApiService] "));
    logger.debug(u"fetch");
    logger.info(u"ok");
    logger.warning(u"slow");
    logger.error(u"failed");
    // The prefix is used exactly as given, with no brackets or blanks added.
    const qm::Logger named(QStringLiteral("NodeSelection: "));
    named.debug(u"probe");
    EXPECT_EQ(capture.entries(), (QList<Entry>{{Level::Debug, "[ApiService] fetch"},
                                               {Level::Info, "[ApiService] ok"},
                                               {Level::Warning, "[ApiService] slow"},
                                               {Level::Error, "[ApiService] failed"},
                                               {Level::Debug, "NodeSelection: probe"}}));
}

// Here, unlike with Logger, the brackets around the name are added by the call. Without a number
// the line is Debug, while 800 gives Info, 900 Warning and 1000 Error.
TEST(LogTest, DeveloperLinesCarryTheSourceNameAndMapTheLevel) {
    qm::log::Capture capture;
    qm::log::developer(u"StartupTrace", u"+0 ms  main()");
    qm::log::developer(u"NetworkManager", u"i", 800);
    qm::log::developer(u"NetworkManager", u"w", 900);
    qm::log::developer(u"NetworkManager", u"e", 1000);
    EXPECT_EQ(capture.entries(), (QList<Entry>{{Level::Debug, "[StartupTrace] +0 ms  main()"},
                                               {Level::Info, "[NetworkManager] i"},
                                               {Level::Warning, "[NetworkManager] w"},
                                               {Level::Error, "[NetworkManager] e"}}));
}

TEST(LogTest, RedactShowsLittleOfShortSecrets) {
    struct Case { QString secret; QString shown; };
    // The number in brackets is the length of the secret. Three characters show nothing, eight
    // show the first two and 44 show the first four, so a short secret is not mostly given away.
    const Case cases[] = {
        {"", "…(0)"},
        {"abc", "…(3)"},
        {"abcdefgh", "ab…(8)"},
        {"q7RtXy2BmN8vLp4KsW9eHc3JfD6gTa1ZuQ5oVi0YbE8=", "q7Rt…(44)"},
    };
    for (const auto& c : cases) EXPECT_EQ(qm::log::redact(c.secret), c.shown) << c.secret.toStdString();
}

TEST(LogTest, WithoutAFileLinesGoToQtsMessageHandler) {
    // Static because Qt takes a plain function pointer as handler, so the lambda cannot capture a
    // local. It is cleared first because it keeps its content when the test is repeated in one
    // process.
    static QList<std::pair<QtMsgType, QString>> received;
    received.clear();
    const auto previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) { received.append({type, text}); });
    qm::log::write(Level::Info, u"[Dashboard] shown");
    qm::log::write(Level::Error, u"[Dashboard] \"quoted\"");
    // The former handler is put back before the check, so later messages no longer reach this
    // list.
    qInstallMessageHandler(previous);
    EXPECT_EQ(received, (QList<std::pair<QtMsgType, QString>>{{QtInfoMsg, "[Dashboard] shown"},
                                                               {QtCriticalMsg, "[Dashboard] \"quoted\""}}));
}

class LogFileTest : public testing::Test {
protected:
    LogFileTest() { qm::Clock::setInstance(&clock); }
    ~LogFileTest() override {
        // The file is closed first, while the temporary directory and the clock still exist, since
        // both are destroyed after this body.
        qm::log::closeFile();
        qm::Clock::setInstance(nullptr);
    }
    QByteArray read(const QString& name) const {
        QFile file(dir.filePath(name));
        // A file that cannot be opened reads as empty, so a missing log shows up as a failed
        // comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    qm::VirtualClock clock{1'714'557'600'000};  // 2024-05-01T10:00:00Z
};

TEST_F(LogFileTest, LinesCarryTimeAndLevelAndTheFileIsPrivate) {
    ASSERT_TRUE(qm::log::openFile(dir.filePath("app.log"), 1 << 20));
    qm::log::write(Level::Info, u"one");
    clock.advance(std::chrono::milliseconds(1500));
    qm::log::write(Level::Error, u"två");
    // Two seconds apart in text but 1500 ms in fact: the clock moves from 10:00:00.000 to
    // 10:00:01.500. The å is expected as its two UTF-8 bytes.
    EXPECT_EQ(read("app.log"), QByteArray("2024-05-01T10:00:00.000Z I one\n"
                                          "2024-05-01T10:00:01.500Z E tv\xc3\xa5\n"));
    const auto permissions = QFile::permissions(dir.filePath("app.log"));
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

TEST_F(LogFileTest, FileRotatesBeforeGoingOverItsBound) {
    const qint64 bound = 100;
    ASSERT_TRUE(qm::log::openFile(dir.filePath("app.log"), bound));
    // Each line is 25 + 10 + 1 = 36 bytes: two fit, the third starts a new file.
    for (int i = 0; i < 5; ++i) qm::log::write(Level::Debug, QStringLiteral("line %1 xxx").arg(i));
    const auto current = read("app.log");
    const auto previous = read("app.log.1");
    EXPECT_LE(current.size(), bound);
    EXPECT_LE(previous.size(), bound);
    EXPECT_TRUE(previous.contains("line 2") && previous.contains("line 3"));
    EXPECT_TRUE(current.contains("line 4") && !current.contains("line 3"));
}

TEST_F(LogFileTest, OverlongLineIsCutAtACharacterBoundary) {
    ASSERT_TRUE(qm::log::openFile(dir.filePath("app.log"), 32));
    // The text alone needs 40 bytes, more than the bound of the whole file, so starting a new file
    // would not help and the line itself must be shortened.
    qm::log::write(Level::Debug, QString(20, QChar(0x00E9)));  // two bytes each
    const auto bytes = read("app.log");
    EXPECT_LE(bytes.size(), 32);
    EXPECT_TRUE(bytes.endsWith("\xc3\xa9\n"));
    // Decoding replaces a broken sequence with U+FFFD, so bytes cut in the middle of a character
    // would not come back the same.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
}

TEST_F(LogFileTest, OpeningAnUnwritablePathIsAnIoError) {
    // The directories do not exist in the fresh temporary directory, and opening must fail rather
    // than create them.
    const auto opened = qm::log::openFile(dir.filePath("missing/dir/app.log"), 100);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, qm::Error::Kind::Io);
}

TEST(LogThreadTest, LinesFromSeveralThreadsStayWhole) {
    qm::log::Capture capture;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        // The number is captured by value because the loop goes on changing its variable while the
        // thread runs.
        threads.emplace_back(QThread::create([t] {
            const qm::Logger logger(QStringLiteral("[T%1] ").arg(t));
            for (int i = 0; i < 200; ++i) logger.debug(QStringLiteral("line %1").arg(i));
        }));
        threads.back()->start();
    }
    // All threads must end before the lines are read, and before the capture and the thread
    // objects go out of scope.
    for (auto& thread : threads) thread->wait();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 800);
    for (int t = 0; t < 4; ++t) {
        // Each thread has its own prefix, so 4 times 200 matches prove that no line was torn or
        // lost to another.
        EXPECT_EQ(lines.filter(QStringLiteral("[T%1] line ").arg(t)).size(), 200);
    }
}

}  // namespace
