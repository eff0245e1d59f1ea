#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace qm::test {

// Renders the widget as it would appear on screen; saved as PNG under the build's
// test-output folder when QM_SAVE_RENDERS is set, so a person can look at it.
QImage render(QWidget& widget, const QString& name = {});

// True when every pixel has the same colour: the usual sign of a page that drew nothing.
bool isBlank(const QImage& image);

}  // namespace qm::test
