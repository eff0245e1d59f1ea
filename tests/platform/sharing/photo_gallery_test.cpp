/*
 * Tests saving images into an album folder and saving shared files into a chosen folder, both on
 * real files in temporary directories. For the gallery, access comes first: requestAccess must
 * succeed before saveImage writes anything, and the grant lives in a record file that a later
 * gallery object reads. Both savers pick a numbered name when one is taken and refuse names that
 * would lead out of the target folder.
 */
#include "platform/sharing/photo_gallery.h"
#include "platform/sharing/saved_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::sharing {
namespace {

// Encodes a real picture, because saveImage refuses bytes that are no image and takes the file
// extension from the format it finds.
QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Neither path exists when a test starts, and the fixture gets a new folder per test, so a grant
// cannot carry over from one test to another.
class PhotoGalleryTest : public testing::Test {
protected:
    QString pictures() const { return dir.filePath(QStringLiteral("Pictures")); }
    QString record() const { return dir.filePath(QStringLiteral("config/quillmoor/gallery-access")); }

    QTemporaryDir dir;
};

TEST_F(PhotoGalleryTest, AccessIsAskedOnceAndRemembered) {
    PhotoGallery gallery(pictures(), record());
    EXPECT_FALSE(gallery.hasAccess());
    EXPECT_FALSE(gallery.saveImage(pngBytes(), QStringLiteral("Quillmoor"), QStringLiteral("a")));
    EXPECT_TRUE(gallery.requestAccess());
    EXPECT_TRUE(PhotoGallery(pictures(), record()).hasAccess()) << "a later run still has the grant";
}

TEST_F(PhotoGalleryTest, AccessIsRefusedWhenThePicturesFolderCannotBeWritten) {
    // A plain file stands where a parent folder would be needed, so creating Pictures below it
    // fails whatever rights the test user has.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PhotoGallery gallery(dir.filePath(QStringLiteral("file/Pictures")), record());
    EXPECT_FALSE(gallery.requestAccess());
    EXPECT_FALSE(gallery.hasAccess());
}

TEST_F(PhotoGalleryTest, SavesIntoTheAlbumWithTheFormatsExtensionAndNeverOverwrites) {
    PhotoGallery gallery(pictures(), record());
    ASSERT_TRUE(gallery.requestAccess());
    const auto first = gallery.saveImage(pngBytes(), QStringLiteral("Quillmoor"), QStringLiteral("poster_1"));
    ASSERT_TRUE(first) << first.error().message.toStdString();
    EXPECT_EQ(*first, pictures() + QStringLiteral("/Quillmoor/poster_1.png"));
    EXPECT_FALSE(QImage(*first).isNull());
    const auto second = gallery.saveImage(pngBytes(), QStringLiteral("Quillmoor"), QStringLiteral("poster_1"));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, pictures() + QStringLiteral("/Quillmoor/poster_1 (2).png"));
}

TEST_F(PhotoGalleryTest, RefusesNamesThatLeaveTheAlbumAndBytesThatAreNoImage) {
    PhotoGallery gallery(pictures(), record());
    ASSERT_TRUE(gallery.requestAccess());
    // Each name is tried once as the file name and once as the album, since either could lead
    // elsewhere. The empty name is refused too.
    for (const char* name : {"../escape", "a/b", "..", ""}) {
        EXPECT_FALSE(gallery.saveImage(pngBytes(), QStringLiteral("Quillmoor"), QString::fromLatin1(name))) << name;
        EXPECT_FALSE(gallery.saveImage(pngBytes(), QString::fromLatin1(name), QStringLiteral("x"))) << name;
    }
    EXPECT_FALSE(gallery.saveImage(QByteArray("#!/bin/sh\n"), QStringLiteral("Quillmoor"), QStringLiteral("x")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escape.png"))));
}

TEST(SavedFilesTest, WritesEveryFileOrNoneWhenANameIsNotBare) {
    QTemporaryDir dir;
    // Both files ask for the same name within one call, so the second has to become "a (2).txt".
    // The returned paths keep the order of the input.
    const QList<SharedFile> files{{"one", QStringLiteral("text/plain"), QStringLiteral("a.txt")},
                                  {"two", QStringLiteral("text/plain"), QStringLiteral("a.txt")}};
    const auto written = saveSharedFiles(dir.path(), files);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (QStringList{dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("a (2).txt"))}));
    QFile second(written->at(1));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), QByteArray("two"));

    // The good file comes first on purpose: if names were checked only as each file is written,
    // b.txt would already exist when the bad name is met.
    const QList<SharedFile> bad{{"ok", {}, QStringLiteral("b.txt")}, {"bad", {}, QStringLiteral("../b.txt")}};
    EXPECT_FALSE(saveSharedFiles(dir.path(), bad));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b.txt"))));
}

}  // namespace
}  // namespace qm::sharing
