#pragma once

#include "platform/toolkit/ui/animate.h"

#include <QAbstractButton>

namespace qm::ui {

class AnimationController;

// A Material switch: the thumb slides and grows when selected. Its colours depend only on
// the position, also when disabled.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);

    void setSelected(bool selected, Animate animate = Animate::Yes);
    bool isSelected() const { return isChecked(); }
    // 0 off .. 1 on, as drawn now.
    double position() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationController* m_position;
};

}  // namespace qm::ui
