#pragma once

#include "app/commerce/payment_method.h"
#include "platform/toolkit/ui/animate.h"

#include <QWidget>

#include <functional>

namespace qm {

namespace ui { class AnimationController; }

// One payment method as a tappable card: the icon in its box, the title, the subtitle and the
// brand badges, and a round selection mark. Selected, it is tinted and outlined in the
// primary colour; the change of look takes 200 ms.
class MethodTileView : public QWidget {
    Q_OBJECT
public:
    MethodTileView(MethodTile tile, std::function<void()> onTap, QWidget* parent = nullptr);

    const MethodTile& tile() const { return m_tile; }
    void setSelected(bool selected, ui::Animate animate = ui::Animate::Yes);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MethodTile m_tile;
    std::function<void()> m_onTap;
    bool m_selected = false;
    ui::AnimationController* m_selection;
};

}  // namespace qm
