#pragma once

#include "app/kit/app_scroll_behavior.h"

#include <QMarginsF>
#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace qm {

// A vertical list whose items come from `itemBuilder` for 0 .. count-1. Items are built as
// they come within a screen of view, so long lists cost only what has been seen.
class BuilderListView : public QScrollArea {
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget*(int index)>;

    BuilderListView(ItemBuilder itemBuilder, int itemCount, QMarginsF padding,
                    ScrollPhysics physics = ScrollPhysics::clamping, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildVisible();

    ItemBuilder m_builder;
    int m_count;
    int m_built = 0;
    QVBoxLayout* m_column;
};

}  // namespace qm
