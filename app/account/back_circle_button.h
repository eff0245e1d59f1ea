#pragma once

#include "app/kit/icon_button.h"

#include <functional>

namespace qm {

// The round-cornered back arrow at the top left of the account pages; each page gives it
// its own action (pop, go to a route, leave a step). A tap gives haptic feedback first.
class BackCircleButton : public IconButton {
    Q_OBJECT
public:
    explicit BackCircleButton(std::function<void()> onPressed, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm
