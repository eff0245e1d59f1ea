#pragma once

#include <QMarginsF>
#include <QWidget>

#include <functional>

namespace qm {

// A surface card with a thin primary-tinted border and a soft shadow around the child;
// with an on-tap callback every tap gives light haptic feedback, then calls it.
class TapTile : public QWidget {
    Q_OBJECT
public:
    TapTile(QWidget* child, std::function<void()> onTap = {}, QMarginsF margin = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF cardRect() const;

    std::function<void()> m_onTap;
    QMarginsF m_margin;
};

}  // namespace qm
