#pragma once

#include <QList>
#include <QWidget>

namespace qm {

// Children one above the other, each as wide as the frame, `gap` between neighbours.
class ColumnFrame : public QWidget {
    Q_OBJECT
public:
    ColumnFrame(const QList<QWidget*>& children, double gap, QWidget* parent = nullptr);
};

}  // namespace qm
