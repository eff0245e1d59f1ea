#include "support/render.h"

#include <QDir>
#include <QWidget>

namespace qm::test {

QImage render(QWidget& widget, const QString& name) {
    if (!widget.isVisible()) widget.show();
    widget.ensurePolished();
    QImage image = widget.grab().toImage();
    if (!name.isEmpty() && qEnvironmentVariableIsSet("QM_SAVE_RENDERS")) {
        const QString dir = qEnvironmentVariable("QM_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/renders");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return image;
}

bool isBlank(const QImage& image) {
    if (image.isNull()) return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}

}  // namespace qm::test
