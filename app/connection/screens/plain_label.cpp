/*
 * Makes text labels and colours them through the palette's WindowText role, which a QLabel draws
 * plain text with, so the label's other palette colours stay as they were.
 */
#include "app/connection/screens/plain_label.h"

namespace qm {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, const QString& objectName) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace qm
