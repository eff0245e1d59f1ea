#pragma once

#include "platform/toolkit/ui/animate.h"

#include <QAbstractButton>

namespace qm::ui {

class AnimationController;

// A Material radio: a ring whose dot grows in when selected; radios with one parent are exclusive.
class RadioButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RadioButton(QWidget* parent = nullptr);

    void setSelected(bool selected, Animate animate = Animate::Yes);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationController* m_dot;
};

}  // namespace qm::ui
