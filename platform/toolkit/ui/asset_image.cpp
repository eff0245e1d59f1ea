#include "platform/toolkit/ui/asset_image.h"

#include "common/async.h"
#include "platform/toolkit/ui/picture_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

#include <webp/decode.h>

#include <cstring>
#include <optional>

namespace qm::ui {

QString assetPath(const QString& name) {
    const QString root = qEnvironmentVariable("QM_ASSET_DIR", QStringLiteral(":/qm"));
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

bool isWebp(const uchar* data, qint64 size) {
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

// The largest size within `box` with the picture's aspect, never past its own size; its own
// size for an empty box.
QSize fittedSize(QSize natural, QSize box) {
    if (!box.isValid() || box.isEmpty()) return natural;
    return natural.scaled(box, Qt::KeepAspectRatio).boundedTo(natural).expandedTo(QSize(1, 1));
}

// libwebp's own decoder, which can scale while it decodes; Qt's WebP reader decodes the
// whole picture and scales afterwards.
QImage decodeWebp(QByteArrayView data, WebPDecoderConfig& config, QSize target) {
    const QSize natural(config.input.width, config.input.height);
    const bool alpha = config.input.has_alpha;
    QImage image(target, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) return QImage();
    // Straight into the image's memory, in its byte order (premultiplied when it has alpha).
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    config.output.colorspace = alpha ? MODE_bgrA : MODE_BGRA;
#else
    config.output.colorspace = alpha ? MODE_Argb : MODE_ARGB;
#endif
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    if (target != natural) {
        config.options.use_scaling = 1;
        config.options.scaled_width = target.width();
        config.options.scaled_height = target.height();
    }
    const VP8StatusCode status = WebPDecode(reinterpret_cast<const uint8_t*>(data.data()), size_t(data.size()), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return QImage();
    return image;
}

// A WebP picture in one pass, from the picture cache when its alpha layer would be decoded at
// full size for a smaller image; none for a picture it cannot take in one pass (an
// animation), which Qt's reader then reads.
std::optional<QImage> decodeWebpFile(const QString& path, QByteArrayView data, QSize box) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return QImage();
    if (WebPGetFeatures(reinterpret_cast<const uint8_t*>(data.data()), size_t(data.size()), &config.input) != VP8_STATUS_OK)
        return QImage();
    if (config.input.has_animation) return std::nullopt;
    const QSize natural(config.input.width, config.input.height);
    const QSize target = fittedSize(natural, box);
    if (!config.input.has_alpha || target == natural) return decodeWebp(data, config, target);
    PictureCache& cache = PictureCache::instance();
    if (QImage kept = cache.find(path, data, target); !kept.isNull()) return kept;
    QImage image = decodeWebp(data, config, target);
    cache.store(path, data, image);
    return image;
}

// Qt's reader, given a file alone, asks every image plugin whether it reads it, loading each
// plugin and the libraries it links, before it tries its own PNG reader: a PNG of ours goes
// straight to that reader. A missing file keeps the probe, which reports it as missing; the
// PNG reader alone would read it as a broken picture.
void skipPluginProbe(QImageReader& reader) {
    if (!reader.fileName().endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return;
    if (!QFileInfo::exists(reader.fileName())) return;
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

QImage decodeWithQt(const QString& path, QSize box) {
    QImageReader reader(path);
    skipPluginProbe(reader);
    reader.setAutoTransform(true);
    if (box.isValid() && !box.isEmpty()) {
        // Keep the aspect: the requested box bounds the decoded size.
        const QSize natural = reader.size();
        reader.setScaledSize(natural.isValid() ? natural.scaled(box, Qt::KeepAspectRatio) : box);
    }
    return reader.read();
}

// Decodes run one after another on their own thread, a child of the application. A decode
// still running when the process ends would read Qt's image handlers after they are gone, so
// the application drops those not started and waits for the one running while it is being
// destroyed, before any of Qt's own statics go.
QThreadPool& decodeQueue() {
    static QPointer<QThreadPool> queue;
    if (!queue) {
        queue = new QThreadPool(QCoreApplication::instance());
        queue->setMaxThreadCount(1);
        qAddPostRoutine([] {
            if (!queue) return;
            queue->clear();
            queue->waitForDone();
        });
    }
    return *queue;
}

}  // namespace

QSize imageFileSize(const QString& path) {
    QImageReader reader(path);
    skipPluginProbe(reader);
    return reader.size();
}

QImage decodeImageFile(const QString& path, QSize box) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Mapped, so the compressed file is not copied into memory first.
    if (const uchar* data = file.map(0, file.size()); data && isWebp(data, file.size())) {
        if (auto image = decodeWebpFile(path, QByteArrayView(data, file.size()), box)) return *std::move(image);
    }
    file.close();
    return decodeWithQt(path, box);
}

QCoro::Task<QImage> loadAssetImage(const QString& name, QSize size) {
    const QString path = assetPath(name);
    const QString key = path + QLatin1Char('@') + QString::number(size.width()) + QLatin1Char('x') +
                        QString::number(size.height());
    if (QImage cached = ImageCache::instance().find(key); !cached.isNull()) co_return cached;
    // Decoded on a worker; completed back on the UI thread, where its awaiter runs.
    const Shared<QImage> decoded;
    decodeQueue().start([decoded, path, size] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [decoded, image = decodeImageFile(path, size)] { decoded.complete(image); },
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
