/*
 * Stores decoded pictures as PNG files and finds them again by name alone. The file name carries
 * the source name, a digest of the source bytes and the size, so changed bytes or another size
 * simply miss. The mutex guards only the folder string; file work runs on a copy of it, outside
 * the lock.
 */
#include "platform/toolkit/ui/picture_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace qm::ui {

namespace {

QString sizeText(QSize size) { return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()); }

// A file "a.webp" shown at 320 by 200 gives "a.webp-", 16 hex digits, then "-320x200.png".
QString copyName(const QString& stem, QByteArrayView picture, QSize size) {
    const QByteArray digest = QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex().left(16);
    return stem + QString::fromLatin1(digest) + QLatin1Char('-') + sizeText(size) + QStringLiteral(".png");
}

}  // namespace

PictureCache& PictureCache::instance() {
    static PictureCache cache;
    return cache;
}

void PictureCache::setFolder(const QString& folder) {
    const QMutexLocker lock(&m_mutex);
    m_folder = folder;
}

QString PictureCache::folder() const {
    const QMutexLocker lock(&m_mutex);
    return m_folder;
}

// Every copy of one file starts alike, so a new copy finds the old ones to replace.
QString PictureCache::stem(const QString& name) const { return QFileInfo(name).fileName() + QLatin1Char('-'); }

QImage PictureCache::find(const QString& name, QByteArrayView picture, QSize size) const {
    const QString root = folder();
    if (root.isEmpty()) return {};
    QImageReader reader(QDir(root).filePath(copyName(stem(name), picture, size)), "png");
    reader.setAutoDetectImageFormat(false);
    // The size comes from the header, so a missing or mismatched copy is turned away before its
    // pixels are decoded.
    if (reader.size() != size) return {};
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Failures leave the cache without the new copy and are not reported. Old copies go only after
// commit() succeeds, so a failed write does not cost the existing one.
void PictureCache::store(const QString& name, QByteArrayView picture, const QImage& image) {
    const QString root = folder();
    if (root.isEmpty() || image.isNull() || !QDir().mkpath(root)) return;
    QDir dir(root);
    const QString kept = copyName(stem(name), picture, image.size());
    // Written whole or not at all: a copy cut short would read back as a broken picture.
    QSaveFile file(dir.filePath(kept));
    if (!file.open(QIODevice::WriteOnly)) return;
    QImageWriter writer(&file, "png");
    if (!writer.write(image) || !file.commit()) return;
    for (const QString& old : dir.entryList({stem(name) + QLatin1Char('*')}, QDir::Files))
        if (old != kept) dir.remove(old);
}

}  // namespace qm::ui
