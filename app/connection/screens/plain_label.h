#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace qm {

// A label that shows its text as it is (never as markup), in the given font and colour.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, const QString& objectName = {});
void setLabelColor(QLabel* label, const QColor& color);

}  // namespace qm
