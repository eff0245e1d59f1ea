/*
 * Recolours a label by changing one role in a copy of its palette, leaving the others alone.
 */
#include "app/shell/kit/label_color.h"

#include <QLabel>

namespace qm {

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

}  // namespace qm
