#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QMutex>
#include <QString>

namespace qm::ui {

// Pictures kept on disk as last decoded, for pictures whose decoding costs far more than the
// size they are shown at: libwebp decodes a WebP's alpha layer at the picture's full size
// whatever size is asked for (the landing's portrait holds 64 MB while it decodes, for 2 MB
// shown). Later starts read the small copy. Off until the app names a folder; one copy per
// picture, the newest; a copy belongs to the picture's exact bytes.
class PictureCache {
public:
    static PictureCache& instance();

    // An empty folder turns the cache off.
    void setFolder(const QString& folder);

    // The copy of the picture in file `name` with the bytes `picture`, decoded at `size`; a
    // null image when there is none (or it does not read back at that size).
    QImage find(const QString& name, QByteArrayView picture, QSize size) const;
    // Keeps `image` as that picture's copy, in place of any older copy of the file.
    void store(const QString& name, QByteArrayView picture, const QImage& image);

private:
    QString folder() const;
    QString stem(const QString& name) const;

    mutable QMutex m_mutex;  // the decoding thread reads the folder the UI thread sets
    QString m_folder;
};

}  // namespace qm::ui
