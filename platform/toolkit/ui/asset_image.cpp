#include "platform/toolkit/ui/asset_image.h"

#include "common/async.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

namespace qm::ui {

QString assetPath(const QString& name) {
    const QString root = qEnvironmentVariable("QM_ASSET_DIR", QDir::currentPath());
    return QDir(root).filePath(name);
}

ImageCache& ImageCache::instance() {
    static ImageCache cache;
    return cache;
}

void ImageCache::setMaximumBytes(qint64 bytes) { m_images.setMaxCost(qsizetype(bytes / 1024)); }
qint64 ImageCache::maximumBytes() const { return qint64(m_images.maxCost()) * 1024; }

QImage ImageCache::find(const QString& key) const {
    const QImage* image = m_images.object(key);
    return image ? *image : QImage();
}

void ImageCache::insert(const QString& key, const QImage& image) {
    m_images.insert(key, new QImage(image), qsizetype(std::max<qint64>(1, image.sizeInBytes() / 1024)));
}

void ImageCache::clear() { m_images.clear(); }

namespace {

QImage decode(const QString& path, QSize size) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (size.isValid() && !size.isEmpty()) {
        // Keep the aspect: the requested box bounds the decoded size.
        const QSize natural = reader.size();
        reader.setScaledSize(natural.isValid() ? natural.scaled(size, Qt::KeepAspectRatio) : size);
    }
    return reader.read();
}

}  // namespace

QCoro::Task<QImage> loadAssetImage(const QString& name, QSize size) {
    const QString path = assetPath(name);
    const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    if (QImage cached = ImageCache::instance().find(key); !cached.isNull()) co_return cached;
    // Decoded on a worker; completed back on the UI thread, where its awaiter runs.
    const Shared<QImage> decoded;
    QThreadPool::globalInstance()->start([decoded, path, size] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [decoded, image = decode(path, size)] { decoded.complete(image); },
            Qt::QueuedConnection);
    });
    const QImage image = co_await decoded;
    if (!image.isNull()) ImageCache::instance().insert(key, image);
    co_return image;
}

AssetImage::AssetImage(const QString& name, QSize decodeSize, QWidget* parent) : QWidget(parent) {
    setSource(name, decodeSize);
}

void AssetImage::setSource(const QString& name, QSize decodeSize) {
    m_decodeSize = decodeSize;
    const int generation = ++m_generation;
    QCoro::connect(load(name, decodeSize, generation), this, [] {});
}

QCoro::Task<> AssetImage::load(QString name, QSize size, int generation) {
    QPointer<AssetImage> guard(this);
    const QImage image = co_await loadAssetImage(name, size);
    // A newer source, or the view gone, makes this result stale.
    if (!guard || generation != m_generation) co_return;
    m_failed = image.isNull();
    if (!m_failed) m_image = image;
    if (m_fallback) m_fallback->setVisible(m_failed);
    update();
    Q_EMIT loaded(!m_failed);
}

void AssetImage::setFallback(QWidget* fallback) {
    delete m_fallback;
    m_fallback = fallback;
    if (!fallback) return;
    fallback->setParent(this);
    fallback->setGeometry(rect());
    fallback->setVisible(m_failed);
}

void AssetImage::setCornerRadius(double radius) {
    if (std::exchange(m_radius, radius) != radius) update();
}

QSize AssetImage::sizeHint() const {
    return m_decodeSize.isValid() ? m_decodeSize : m_image.size();
}

void AssetImage::resizeEvent(QResizeEvent*) {
    if (m_fallback) m_fallback->setGeometry(rect());
}

void AssetImage::paintEvent(QPaintEvent*) {
    if (m_failed || m_image.isNull()) return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QRectF target(QPointF(), QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(QRectF(rect()).center());
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(target, m_radius, m_radius);
        p.setClipPath(clip);
    }
    p.drawImage(target, m_image);
}

}  // namespace qm::ui
