/*
 * Checks the file-backed secret store against real files in a temporary folder: what comes back
 * after a write, which permissions the file gets, and that a linked folder is refused. The first
 * test opens two stores on one path, so values and removals must travel through the file.
 */
#include "app/service/file_secret_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qm {
namespace {

TEST(FileSecretStoreTest, KeepsSecretsInAPrivateFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/quillmoor/secrets.json");
    FileSecretStore store(path);
    // Neither file nor folder exists yet; that is a successful read without a value, not an error.
    EXPECT_EQ(*QCoro::waitFor(store.read(QStringLiteral("token"))), std::nullopt);
    ASSERT_TRUE(QCoro::waitFor(store.write(QStringLiteral("token"), QStringLiteral("s3cr\"et"))));
    ASSERT_TRUE(QCoro::waitFor(store.write(QStringLiteral("other"), QStringLiteral("x"))));

    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // The mask drops the file type bits; 0600 leaves group and others no access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    FileSecretStore reopened(path);
    EXPECT_EQ(*QCoro::waitFor(reopened.read(QStringLiteral("token"))), QStringLiteral("s3cr\"et"));
    ASSERT_TRUE(QCoro::waitFor(reopened.remove(QStringLiteral("token"))));
    // The first store must notice a removal made through the second, so it cannot answer from a
    // copy kept since its own write.
    EXPECT_EQ(*QCoro::waitFor(store.read(QStringLiteral("token"))), std::nullopt);
    EXPECT_EQ(*QCoro::waitFor(store.read(QStringLiteral("other"))), QStringLiteral("x"));
}

TEST(FileSecretStoreTest, RefusesAFolderThatIsALink) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/elsewhere")));
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/elsewhere"), dir.path() + QStringLiteral("/quillmoor")));
    FileSecretStore store(dir.path() + QStringLiteral("/quillmoor/secrets.json"));
    // The link's target exists, so a write that followed it would succeed; hence the target is
    // checked too.
    EXPECT_FALSE(QCoro::waitFor(store.write(QStringLiteral("token"), QStringLiteral("secret"))));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/elsewhere/secrets.json")));
}

}  // namespace
}  // namespace qm
