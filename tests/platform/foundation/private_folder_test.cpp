/*
 * Checks that a chain of folders from a given root down to a target is made private, and that the
 * call fails when the way leads outside the root, through a link or through a folder of another
 * owner. The tests look at the file system afterwards, for the modes and for folders that must not
 * have appeared.
 */
#include "platform/foundation/private_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using qm::foundation::makePrivateFolderTree;

// lstat looks at a link itself and not at its target. A path that cannot be read gives 0, which
// can never match the 0700 expected below.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class PrivateFolderTreeTest : public testing::Test {
protected:
    QString at(const char* relative) const { return m_dir.filePath(QLatin1String(relative)); }
    QTemporaryDir m_dir;
};

TEST_F(PrivateFolderTreeTest, MakesEveryFolderFromTheRootDownPrivate) {
    // The umask trims what mkpath makes but not the chmod that follows, so the root really starts
    // open to everyone and has to be tightened.
    ASSERT_TRUE(QDir().mkpath(at("root")));
    ::chmod(QFile::encodeName(at("root")).constData(), 0777);
    EXPECT_TRUE(makePrivateFolderTree(at("root"), at("root/a/b")));
    for (const char* folder : {"root", "root/a", "root/a/b"}) EXPECT_EQ(modeOf(at(folder)), 0700u) << folder;
    EXPECT_FALSE(makePrivateFolderTree(at("root"), at("elsewhere/b"))) << "a path outside the root";
}

// The broker's socket once went under a /tmp folder that anyone could have made or swapped.
TEST_F(PrivateFolderTreeTest, RefusesALinkOrSomeoneElsesFolderOnTheWay) {
    ASSERT_TRUE(QDir().mkpath(at("theirs")));
    ASSERT_TRUE(QDir().mkpath(at("root")));
    ASSERT_TRUE(QFile::link(at("theirs"), at("root/a")));
    EXPECT_FALSE(makePrivateFolderTree(at("root"), at("root/a/b")));
    // Failing is not enough: nothing may have been created through the link before the call gave
    // up.
    EXPECT_FALSE(QFile::exists(at("theirs/b")));
    EXPECT_FALSE(makePrivateFolderTree(at("root/a"), at("root/a/b"))) << "a linked root";

    if (::geteuid() != 0) return;  // only root can make a folder someone else owns
    ASSERT_TRUE(QDir().mkpath(at("shared/other")));
    ASSERT_EQ(::chown(QFile::encodeName(at("shared/other")).constData(), 65534, 65534), 0);
    EXPECT_FALSE(makePrivateFolderTree(at("shared"), at("shared/other/b")));
    EXPECT_FALSE(QFile::exists(at("shared/other/b")));
}

}  // namespace
