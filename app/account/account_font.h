#pragma once

#include <QFont>

namespace qm {

// A font of the app's family at a scaled size (text-scale clamped) and a weight.
QFont accountFont(double size, int weight = QFont::Normal, double maxTextScale = 1.3);

}  // namespace qm
