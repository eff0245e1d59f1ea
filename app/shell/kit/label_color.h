#pragma once

#include <QColor>

class QLabel;

namespace qm {

// Gives a label's text a colour through its palette (style sheets would cost a re-polish).
void setLabelColor(QLabel* label, const QColor& color);

}  // namespace qm
