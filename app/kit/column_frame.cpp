/*
 * Stacks the given widgets in list order in a margin-free vertical layout, which makes them
 * children of the frame and rounds the gap to whole pixels.
 */
#include "app/kit/column_frame.h"

#include <QVBoxLayout>

#include <cmath>

namespace qm {

ColumnFrame::ColumnFrame(const QList<QWidget*>& children, double gap, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(std::lround(gap)));
    for (QWidget* child : children) column->addWidget(child);
}

}  // namespace qm
