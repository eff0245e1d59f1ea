#pragma once

#include "app/commerce/payment_method.h"
#include "app/kit/tappable.h"
#include "platform/toolkit/ui/animate.h"

#include <functional>

namespace qm {

namespace ui { class AnimationController; }

// One payment method as a tappable card: the icon in its box, the title, the subtitle and the
// brand badges, and a round selection mark. Selected, it is tinted and outlined in the
// primary colour; the change of look takes 200 ms. A tap gives the tap feedback first.
class MethodTileView : public Tappable {
    Q_OBJECT
public:
    MethodTileView(MethodTile tile, std::function<void()> onTap, QWidget* parent = nullptr);

    const MethodTile& tile() const { return m_tile; }
    void setSelected(bool selected, ui::Animate animate = ui::Animate::Yes);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MethodTile m_tile;
    bool m_selected = false;
    ui::AnimationController* m_selection;
};

}  // namespace qm
