/*
 * Turns widgets into images for tests, saves them as PNG files on request, and tells a drawn
 * picture from a blank one.
 */
#include "support/render.h"

#include <QDir>
#include <QWidget>

namespace qm::test {

QImage render(QWidget& widget, const QString& name) {
    if (!widget.isVisible()) widget.show();
    widget.ensurePolished();
    QImage image = widget.grab().toImage();
    // Without a name nothing is saved, even when the variable is set.
    if (!name.isEmpty() && qEnvironmentVariableIsSet("QM_SAVE_RENDERS")) {
        image.save(renderDir(QStringLiteral("renders")) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    return image;
}

QString renderDir(const QString& subfolder) {
    const QString dir = QStringLiteral(QM_TEST_BINARY_DIR "/") + subfolder;
    QDir().mkpath(dir);
    return dir;
}

bool isBlank(const QImage& image) {
    // A null image has no first pixel to compare with.
    if (image.isNull()) return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}

}  // namespace qm::test
