#pragma once

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace qm::ui {

// Where the app's "assets/..." names are read from: $QM_ASSET_DIR when a test or a run names a
// folder, else the resource the app is built with (":/qm/assets/...").
QString assetPath(const QString& name);

// Decoded images by file and size, bounded in bytes (the app sets the bound at start-up).
class ImageCache {
public:
    static ImageCache& instance();
    void setMaximumBytes(qint64 bytes);
    qint64 maximumBytes() const;
    QImage find(const QString& key) const;
    void insert(const QString& key, const QImage& image);
    void clear();

private:
    QCache<QString, QImage> m_images;  // cost in KiB, so the bound fits an int
};

// The size of the picture in an image file, read from its header; invalid when the file is
// missing or not a picture.
QSize imageFileSize(const QString& path);

// Reads an image file at the largest size that fits `box`, keeping its aspect (its own size
// when `box` is empty); a null image when the file is missing or does not decode. A WebP
// picture is scaled while it is decoded and never grows past its own size, so only the
// shown size is ever held.
QImage decodeImageFile(const QString& path, QSize box);

// Decodes an asset off the UI thread at `size` (its own size when empty); a null image
// when the file is missing or does not decode. One image decodes at a time: the pictures
// are large, and decoding them side by side adds their working memory up.
QCoro::Task<QImage> loadAssetImage(const QString& name, QSize size);

// An asset image drawn to fit its box (aspect kept, centred), with rounded corners when
// asked. A new source keeps the old image on screen until the new one is decoded; when
// decoding fails the fallback view (if any) is shown instead.
class AssetImage : public QWidget {
    Q_OBJECT
public:
    AssetImage(const QString& name, QSize decodeSize, QWidget* parent = nullptr);

    void setSource(const QString& name, QSize decodeSize);
    void setFallback(QWidget* fallback);
    void setCornerRadius(double radius);
    QImage image() const { return m_image; }
    bool hasFailed() const { return m_failed; }

Q_SIGNALS:
    void loaded(bool ok);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QSize sizeHint() const override;

private:
    QCoro::Task<> load(QString name, QSize size, int generation);

    QImage m_image;
    QSize m_decodeSize;
    QPointer<QWidget> m_fallback;
    double m_radius = 0;
    bool m_failed = false;
    int m_generation = 0;
};

}  // namespace qm::ui
