#pragma once

#include "platform/toolkit/ui/animate.h"

#include <QAbstractButton>

namespace qm::ui {

class AnimationController;

// A Material checkbox: the box fills and the tick draws in when checked.
class CheckBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);

    void setSelected(bool selected, Animate animate = Animate::Yes);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationController* m_check;
};

}  // namespace qm::ui
