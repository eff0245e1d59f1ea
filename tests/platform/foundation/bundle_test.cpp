/*
 * Builds small bundles in a temporary folder and checks what the library reads back from them,
 * then does the same for app group containers. One helper lays out the folders and writes the info
 * file at the path the library itself names, so the tests hold no second copy of that rule.
 * Lookups that serve the whole process are steered by environment variables, which a test sets
 * first and unsets at its end so that later tests in the same process do not see them.
 */
#include "platform/foundation/app_group.h"
#include "platform/foundation/bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using qm::foundation::Bundle;

namespace {

QString makeBundle(const QTemporaryDir& dir, const QString& name, const QByteArray& info) {
    const QString path = dir.filePath(name);
    // This also makes the missing parents. It has to come before the open below, which can create
    // a file but not a folder.
    QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
    QFile file(Bundle::infoFilePath(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The data reaches the disk when the QFile is destroyed on return, so the caller can read the
    // bundle at once.
    file.write(info);
    return path;
}

TEST(BundleTest, ReadsInfoKeysAndResources) {
    QTemporaryDir dir;
    const QString path = makeBundle(dir, QStringLiteral("Quillmoor.app"),
                                    R"({"CFBundleIdentifier":"com.tarbeck.quillmoor.direct","CFBundleDisplayName":"","CFBundleVersion":"42"})");
    const auto bundle = Bundle::at(path);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->identifier(), QStringLiteral("com.tarbeck.quillmoor.direct"));
    EXPECT_EQ(bundle->fileName(), QStringLiteral("Quillmoor.app"));
    EXPECT_EQ(bundle->resourcesPath(), path + QStringLiteral("/Contents/Resources"));
    // An empty display name is a text, which callers must be able to tell from a missing key.
    EXPECT_EQ(bundle->infoValue(QStringLiteral("CFBundleDisplayName")).typeId(), QMetaType::QString);
    EXPECT_FALSE(bundle->infoValue(QStringLiteral("CFBundleName")).isValid());
}

TEST(BundleTest, MissingOrBrokenInfoIsNoBundle) {
    QTemporaryDir dir;
    // No folder at all, then valid JSON whose top level is a list instead of an object, then JSON
    // that is cut short.
    EXPECT_FALSE(Bundle::at(dir.filePath(QStringLiteral("absent.app"))));
    EXPECT_FALSE(Bundle::at(makeBundle(dir, QStringLiteral("list.app"), "[1,2]")));
    EXPECT_FALSE(Bundle::at(makeBundle(dir, QStringLiteral("broken.app"), "{")));
}

TEST(BundleTest, MainBundleComesFromTheEnvironment) {
    QTemporaryDir dir;
    const QString path = makeBundle(dir, QStringLiteral("Host.app"), R"({"CFBundleIdentifier":"com.example.host"})");
    qputenv("QM_MAIN_BUNDLE", path.toUtf8());
    EXPECT_EQ(Bundle::main().identifier(), QStringLiteral("com.example.host"));
    // The next answer must differ from the one above, so main() may not hold on to the first
    // bundle it found.
    qunsetenv("QM_MAIN_BUNDLE");
    // The test program is not inside a bundle: no keys, no identifier.
    EXPECT_TRUE(Bundle::main().identifier().isEmpty());
}

TEST(AppGroupTest, EachGroupHasItsOwnPrivateContainer) {
    QTemporaryDir dir;
    qputenv("QM_GROUP_CONTAINERS", dir.filePath(QStringLiteral("root")).toUtf8());
    const auto host = qm::foundation::appGroupContainerPath(QStringLiteral("QM7RT4ZK2W.group.com.tarbeck.quillmoor"));
    const auto packetry = qm::foundation::appGroupContainerPath(QStringLiteral("group.com.tarbeck.quillmoor"));
    ASSERT_TRUE(host && packetry);
    EXPECT_NE(*host, *packetry);
    // Qt gives owner, user, group and other one hex digit each, so 0x0077 picks the group and
    // other bits.
    EXPECT_EQ(QFileInfo(*host).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_FALSE(qm::foundation::appGroupContainerPath(QStringLiteral("../escape")));
    qunsetenv("QM_GROUP_CONTAINERS");
}

}  // namespace
