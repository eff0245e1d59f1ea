#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

namespace qm::test {

// How far apart two colours are: the sum of the channel differences, alpha aside.
inline int colorDistance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace qm::test
