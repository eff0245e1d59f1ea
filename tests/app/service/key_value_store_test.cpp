/*
 * Checks the persistent key-value store against real files in a temporary folder. Tests open a
 * store, write through tasks that are waited on, then close and reopen it to see what reached the
 * disk. Others cover the process-wide shared store, file permissions, and paths the store must
 * refuse. The crash test starts this same binary as a child, kills it while it writes, and reads
 * back every write the child had reported as done.
 */
#include "app/service/key_value_store.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qm {
namespace {

mode_t modeOf(const QString& path) {
    // Zeroed first, so a failed stat yields mode 0, which matches neither expected mode.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

class KeyValueStoreTest : public testing::Test {
protected:
    // The data folder does not exist yet when a test starts. The store has to create it, and tests
    // can put a file or link in its place beforehand.
    QString path() const { return m_dir.path() + QStringLiteral("/data/preferences.sqlite"); }
    std::unique_ptr<KeyValueStore> open() {
        auto store = KeyValueStore::open(path());
        // ASSERT_TRUE would not compile in a function that returns a value, so a failed open is
        // recorded here and null is returned.
        EXPECT_TRUE(store.has_value());
        return store ? std::move(*store) : nullptr;
    }

    QTemporaryDir m_dir;
};

// The inner block destroys the first store before the second opens, so the values read afterwards
// come from the file and not from memory.
TEST_F(KeyValueStoreTest, EveryKindSurvivesReopening) {
    {
        auto store = open();
        ASSERT_TRUE(QCoro::waitFor(store->setString(QStringLiteral("t"), QStringLiteral("zürich 'quoted'; DROP"))));
        // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
        // anywhere would bring it back as 9007199254740992.
        ASSERT_TRUE(QCoro::waitFor(store->setInt(QStringLiteral("i"), 9'007'199'254'740'993)));
        ASSERT_TRUE(QCoro::waitFor(store->setBool(QStringLiteral("b"), true)));
        ASSERT_TRUE(QCoro::waitFor(store->setStringList(QStringLiteral("l"), {QStringLiteral("a"), QString(), QStringLiteral("\"c\"")})));
        ASSERT_TRUE(QCoro::waitFor(store->setString(QStringLiteral("gone"), QStringLiteral("x"))));
        ASSERT_TRUE(QCoro::waitFor(store->remove(QStringLiteral("gone"))));
    }
    const auto store = open();
    EXPECT_EQ(store->getString(QStringLiteral("t")), QStringLiteral("zürich 'quoted'; DROP"));
    EXPECT_EQ(store->getInt(QStringLiteral("i")), 9'007'199'254'740'993);
    EXPECT_EQ(store->getBool(QStringLiteral("b")), true);
    EXPECT_EQ(store->getStringList(QStringLiteral("l")), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("\"c\"")}));
    EXPECT_FALSE(store->contains(QStringLiteral("gone")));
    // A value read as another kind is absent rather than converted.
    EXPECT_EQ(store->getString(QStringLiteral("i")), std::nullopt);
}

// The app opens its store on a worker while it starts; the UI thread then takes that store,
// or the one a test installed in the meantime.
TEST_F(KeyValueStoreTest, SharedStoreOpenedAheadIsTheOneAtTheDefaultPath) {
    // Kept so that the variable can be put back at the end, as the environment is shared by every
    // test in the process.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
    {
        auto store = KeyValueStore::open(KeyValueStore::defaultPath());
        ASSERT_TRUE(store.has_value());
        ASSERT_TRUE(QCoro::waitFor((*store)->setString(QStringLiteral("k"), QStringLiteral("kept"))));
    }
    // Clears any shared store left by an earlier test, so that the next one has to come from the
    // default path.
    KeyValueStore::installShared(nullptr);
    KeyValueStore::openSharedAhead();
    KeyValueStore::openSharedAhead();  // a second call opens nothing more
    EXPECT_EQ(KeyValueStore::shared().getString(QStringLiteral("k")), QStringLiteral("kept"));

    KeyValueStore::installShared(nullptr);
    KeyValueStore::openSharedAhead();
    auto installed = open();
    // Taken before the move, since the unique_ptr is null afterwards.
    KeyValueStore* const expected = installed.get();
    KeyValueStore::installShared(std::move(installed));
    EXPECT_EQ(&KeyValueStore::shared(), expected);

    // The shared store is dropped while its folder still exists, before the fixture deletes it.
    KeyValueStore::installShared(nullptr);
    // A null value means the variable was unset, which is not the same as set but empty, so it is
    // removed instead of being written back as "".
    if (dataHome.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", dataHome);
}

TEST_F(KeyValueStoreTest, FileIsPrivateToTheUser) {
    // The returned store is destroyed at once. Its file and folder stay behind for the mode
    // checks.
    open();
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(path()).absolutePath()), 0700u);
}

TEST_F(KeyValueStoreTest, WritesFailWhenTheFileCannotBeOpened) {
    QFile blocker(m_dir.path() + QStringLiteral("/data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    EXPECT_FALSE(KeyValueStore::open(path()).has_value());
}

// The store once followed a link where its folder or file should be and wrote through it.
TEST_F(KeyValueStoreTest, RefusesALinkForItsFolderOrFile) {
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/elsewhere"), m_dir.path() + QStringLiteral("/data")));
    EXPECT_FALSE(KeyValueStore::open(path()).has_value());
    // Refusing is not enough on its own: nothing may have been created through the link before the
    // refusal.
    EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/elsewhere/preferences.sqlite")));

    // This removes the link itself and leaves the folder it points to.
    ASSERT_TRUE(QFile::remove(m_dir.path() + QStringLiteral("/data")));
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + QStringLiteral("/data")));
    // The target does not exist, so a plain existence check would report no file here, and opening
    // for write would create it on the far side.
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/elsewhere/planted"), path()));
    EXPECT_FALSE(KeyValueStore::open(path()).has_value());
    EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/elsewhere/planted")));
}

// The writer child: writes numbered keys and reports each one after its write answered.
TEST(KeyValueStoreChild, WriteUntilKilled) {
    const QString target = qEnvironmentVariable("QM_KV_CHILD_PATH");
    // In an ordinary run the variable is unset and the endless loop below must not start.
    if (target.isEmpty()) GTEST_SKIP() << "runs only as the child of the crash test";
    auto store = KeyValueStore::open(target);
    ASSERT_TRUE(store.has_value());
    for (int i = 0;; ++i) {
        const auto written = QCoro::waitFor((*store)->setString(QStringLiteral("k%1").arg(i), QStringLiteral("v%1").arg(i)));
        if (!written) return;
        std::printf("%d\n", i);
        // Standard output is a pipe here and therefore buffered in blocks. Without the flush the
        // parent would get the numbers late, or lose them with the kill.
        std::fflush(stdout);
    }
}

TEST_F(KeyValueStoreTest, ChildKilledMidWriteLosesNoAnsweredWrite) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QM_KV_CHILD_PATH"), path());
    child.setProcessEnvironment(env);
    // The filter limits the child to the writer test, so it does not run this test again and start
    // children of its own.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KeyValueStoreChild.WriteUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    int lastAnswered = -1;
    QByteArray pending;
    // Ends after write 200 has been reported, or when the child stays silent for five seconds.
    while (lastAnswered < 200 && child.waitForReadyRead(5000)) {
        pending += child.readAllStandardOutput();
        // Output arrives in arbitrary chunks, so an unfinished line waits in pending. From
        // "12\n13" only 12 is taken, as 13 may still grow to 130.
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            bool ok = false;
            const int n = pending.left(end).trimmed().toInt(&ok);
            // The test framework prints its own lines to the same output. They do not parse as
            // numbers and are skipped.
            if (ok) lastAnswered = n;
            pending.remove(0, end + 1);
        }
    }
    child.kill();  // SIGKILL: no clean-up of any kind
    child.waitForFinished();
    ASSERT_GE(lastAnswered, 200);
    const auto store = open();
    // Checks only reported writes. A later one may or may not have landed before the kill, and
    // either is acceptable.
    for (int i = 0; i <= lastAnswered; ++i) {
        ASSERT_EQ(store->getString(QStringLiteral("k%1").arg(i)), QStringLiteral("v%1").arg(i)) << "write " << i << " was lost";
    }
}

}  // namespace
}  // namespace qm
