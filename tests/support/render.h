#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace qm::test {

// Renders the widget as it would appear on screen; saved as PNG under the build's
// test-output folder when QM_SAVE_RENDERS is set, so a person can look at it.
QImage render(QWidget& widget, const QString& name = {});

// The folder under the build tree where tests save the pictures they draw, made if
// missing. The build tree is fixed at build time, so a test run from anywhere else
// never writes beside the sources.
QString renderDir(const QString& subfolder);

// True when every pixel has the same colour: the usual sign of a page that drew nothing.
bool isBlank(const QImage& image);

}  // namespace qm::test
