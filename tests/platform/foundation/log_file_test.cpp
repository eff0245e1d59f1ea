/*
 * Checks the life of a log file on disk: prepare() creates it or empties it when it has grown too
 * large, and append() then adds lines from several threads. The fixture gives each test a fresh
 * folder, and the tests judge the result by reading the file back, not by asking the LogFile.
 */
#include "platform/foundation/log_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using qm::foundation::LogFile;

class LogFileTest : public testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("debug.log")); }
    void fill(qint64 bytes) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    QTemporaryDir m_dir;
};

TEST_F(LogFileTest, EmptiesOnlyAFileOverOneMebibyte) {
    const struct {
        qint64 size;
        // The limit itself still counts as small enough: one byte above it leaves 0 bytes, exactly
        // the limit leaves the file as it was.
        qint64 after;
    } cases[] = {{LogFile::kEmptyAbove + 1, 0}, {LogFile::kEmptyAbove, LogFile::kEmptyAbove}, {10, 10}};
    for (const auto& c : cases) {
        fill(c.size);
        EXPECT_EQ(LogFile(path()).prepare(), std::nullopt);
        EXPECT_EQ(QFile(path()).size(), c.after) << c.size;
    }
}

TEST_F(LogFileTest, CreatesAMissingFilePrivate) {
    EXPECT_EQ(LogFile(path()).prepare(), std::nullopt);
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(QFile(path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The parent folder does not exist here, and prepare() reports an error instead of making it.
    EXPECT_NE(LogFile(m_dir.filePath(QStringLiteral("missing/debug.log"))).prepare(), std::nullopt);
}

TEST_F(LogFileTest, LinesFromManyThreadsStayWhole) {
    LogFile file(path());
    ASSERT_EQ(file.prepare(), std::nullopt);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&file, t] {
            // A line holds one letter 200 times, so two mixed lines show up as a wrong length or a
            // second letter.
            const QByteArray line = QByteArray(200, char('a' + t)) + '\n';
            for (int i = 0; i < 200; ++i) file.append(line);
        });
    }
    for (auto& thread : threads) thread.join();
    QFile read(path());
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const auto lines = read.readAll().split('\n');
    // 4 threads times 200 lines make 800, and the split adds an empty piece after the last
    // newline.
    EXPECT_EQ(lines.size(), 801);
    for (const auto& line : lines.mid(0, 800)) {
        ASSERT_EQ(line.size(), 200);
        EXPECT_EQ(line.count(line[0]), 200);
    }
}

}  // namespace
