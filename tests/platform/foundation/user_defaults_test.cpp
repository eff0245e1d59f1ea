/*
 * Checks a key and value store kept in a file: the kinds of value it returns, its sharing between
 * processes, and where named suites are placed. The fixture points the containers and the defaults
 * at a temporary folder through environment variables. For the sharing tests a small command line
 * tool opens the same file from a second process while this one keeps its own suite open.
 */
#include "platform/foundation/user_defaults.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using qm::foundation::UserDefaults;

namespace {

class UserDefaultsTest : public testing::Test {
protected:
    // The variables must be set before a test opens a suite by name, as the library places such
    // suites by them.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QM_GROUP_CONTAINERS", m_dir.filePath(QStringLiteral("groups")).toUtf8());
        qputenv("QM_DEFAULTS_DIR", m_dir.filePath(QStringLiteral("defaults")).toUtf8());
    }
    void TearDown() override {
        qunsetenv("QM_GROUP_CONTAINERS");
        qunsetenv("QM_DEFAULTS_DIR");
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Waits up to 10 seconds for the tool and returns what it printed. An exit code other than 0
    // fails the test, so this suits calls that are meant to succeed.
    static QString runTool(const QStringList& args) {
        QProcess tool;
        tool.start(QStringLiteral(QM_SUITE_TOOL), args);
        EXPECT_TRUE(tool.waitForFinished(10000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
};

TEST_F(UserDefaultsTest, RoundTripsEveryValueKind) {
    auto suite = UserDefaults::open(file(QStringLiteral("kinds.sqlite")));
    ASSERT_TRUE(suite);
    const QVariantMap nested{{QStringLiteral("config"), QStringLiteral("{}")}, {QStringLiteral("n"), qint64(5)}};
    // The values are picked to break a careless encoding: 1 << 40 does not fit in 32 bits, and the
    // byte array holds a zero byte and one that is not valid UTF-8, so its length is given
    // explicitly.
    const QList<QVariant> values{QStringLiteral("text with % and \"quotes\""), true, false, qint64(1) << 40, 2.5,
                                 QByteArray("\x00\xff", 2), QVariantList{qint64(1), QStringLiteral("a")}, nested};
    for (int i = 0; i < values.size(); ++i) {
        const QString key = QStringLiteral("k") + QString::number(i);
        ASSERT_TRUE(suite->setValue(key, values[i]));
        EXPECT_EQ(suite->value(key), values[i]) << key.toStdString();
        // QVariant compares numbers across types, so an integer that came back as a double could
        // pass the line above. The type is therefore checked too.
        EXPECT_EQ(suite->value(key).typeId(), values[i].typeId()) << key.toStdString();
    }
}

TEST_F(UserDefaultsTest, ReadersAnswerOnlyTheirOwnKind) {
    auto suite = UserDefaults::open(file(QStringLiteral("readers.sqlite")));
    ASSERT_TRUE(suite);
    suite->setValue(QStringLiteral("flag"), QStringLiteral("true"));
    suite->setValue(QStringLiteral("number"), 1);
    // The text "true" is not turned into a boolean. A value of another kind reads as false, just
    // like a missing key.
    EXPECT_FALSE(suite->boolean(QStringLiteral("flag")));
    EXPECT_FALSE(suite->boolean(QStringLiteral("missing")));
    EXPECT_EQ(suite->string(QStringLiteral("number")), std::nullopt);
    EXPECT_EQ(suite->string(QStringLiteral("flag")), QStringLiteral("true"));
    // Storing an invalid variant makes the key read as missing again.
    suite->setValue(QStringLiteral("flag"), QVariant());
    EXPECT_FALSE(suite->value(QStringLiteral("flag")).isValid());
}

TEST_F(UserDefaultsTest, TwoProcessesSeeEachOthersWritesAtOnce) {
    const QString path = file(QStringLiteral("shared.sqlite"));
    auto suite = UserDefaults::open(path);
    ASSERT_TRUE(suite);

    suite->setValue(QStringLiteral("com.tarbeck.quillmoor.status"), QStringLiteral("STARTING"));
    // The suite stays open here while the tool reads, so the write must be visible to others as
    // soon as setValue returns.
    EXPECT_EQ(runTool({path, QStringLiteral("get"), QStringLiteral("com.tarbeck.quillmoor.status")}), QStringLiteral("STARTING"));

    runTool({path, QStringLiteral("set"), QStringLiteral("com.tarbeck.quillmoor.status"), QStringLiteral("STARTED")});
    // The same open suite has to show the tool's value, so an answer remembered from its own
    // earlier write would fail here.
    EXPECT_EQ(suite->string(QStringLiteral("com.tarbeck.quillmoor.status")), QStringLiteral("STARTED"));
}

TEST_F(UserDefaultsTest, ConcurrentWritersFromTwoProcessesLoseNothing) {
    const QString path = file(QStringLiteral("busy.sqlite"));
    auto suite = UserDefaults::open(path);
    ASSERT_TRUE(suite);
    // Three writers work on one file at the same time, two tools and this process. Their prefixes
    // differ, so none overwrites another and all 450 entries must be there at the end.
    QProcess first, second;
    first.start(QStringLiteral(QM_SUITE_TOOL), {path, QStringLiteral("fill"), QStringLiteral("a"), QStringLiteral("150")});
    second.start(QStringLiteral(QM_SUITE_TOOL), {path, QStringLiteral("fill"), QStringLiteral("b"), QStringLiteral("150")});
    for (int i = 0; i < 150; ++i) suite->setValue(QStringLiteral("c") + QString::number(i), i);
    // Reading starts after both tools have ended; before that, a missing entry could simply not
    // have been written yet.
    ASSERT_TRUE(first.waitForFinished(20000) && second.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);
    for (const char* prefix : {"a", "b", "c"}) {
        for (int i = 0; i < 150; ++i) {
            ASSERT_EQ(suite->value(QLatin1String(prefix) + QString::number(i)).toInt(), i) << prefix << i;
        }
    }
}

TEST_F(UserDefaultsTest, GroupSuiteLivesPrivatelyInItsGroupsContainer) {
    auto suite = UserDefaults::suite(QStringLiteral("group.com.tarbeck.quillmoor"));
    ASSERT_TRUE(suite);
    suite->setValue(QStringLiteral("com.tarbeck.quillmoor.config"), QStringLiteral("{\"secret\":1}"));
    const QFileInfo info(suite->filePath());
    EXPECT_TRUE(info.filePath().startsWith(file(QStringLiteral("groups/group.com.tarbeck.quillmoor/"))));
    EXPECT_EQ(info.permissions() & 0x0077, QFileDevice::Permissions());  // no group or other bits
    // The folder around the file must be closed to others as well.
    EXPECT_EQ(QFileInfo(info.path()).permissions() & 0x0077, QFileDevice::Permissions());

    // The same name in this process is the same suite; another group's suite is apart.
    EXPECT_EQ(UserDefaults::suite(QStringLiteral("group.com.tarbeck.quillmoor")), suite);
    // This name ends with the whole of the other one, so a match on part of the name would mix the
    // two groups.
    auto other = UserDefaults::suite(QStringLiteral("QM7RT4ZK2W.group.com.tarbeck.quillmoor"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->value(QStringLiteral("com.tarbeck.quillmoor.config")).isValid());
}

TEST_F(UserDefaultsTest, RefusesSuiteNamesThatWouldLeaveTheContainers) {
    // In turn: no name, the parent folder, a climb out of the container, a nested path and a
    // hidden file.
    for (const char* name : {"", "..", "../evil", "a/b", ".hidden"}) {
        EXPECT_EQ(UserDefaults::suite(QLatin1String(name)), nullptr) << name;
    }
}

TEST_F(UserDefaultsTest, StandardDefaultsPersistAcrossOpenings) {
    UserDefaults::standard()->setValue(QStringLiteral("com.tarbeck.quillmoor.sysex.activatedOnce"), true);
    // The value is read through a fresh call of standard(), not through the pointer that wrote it.
    EXPECT_TRUE(UserDefaults::standard()->boolean(QStringLiteral("com.tarbeck.quillmoor.sysex.activatedOnce")));
}

}  // namespace
