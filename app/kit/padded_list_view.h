#pragma once

#include "app/kit/app_scroll_behavior.h"

#include <QList>
#include <QMarginsF>
#include <QScrollArea>

namespace qm {

// A vertical list of the children inside the padding, scrolling with the app's physics.
class PaddedListView : public QScrollArea {
    Q_OBJECT
public:
    PaddedListView(const QList<QWidget*>& children, QMarginsF padding,
                   ScrollPhysics physics = ScrollPhysics::clamping, QWidget* parent = nullptr);
};

}  // namespace qm
