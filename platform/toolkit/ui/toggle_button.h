#pragma once

#include "platform/toolkit/ui/animate.h"

#include <QAbstractButton>

namespace qm::ui {

class AnimationController;
struct CheckStyle;

// A checkable kit button whose look follows one selection progress (0 off, 1 on) that
// animates over its style's duration; subclasses name their style and paint.
class ToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    void setSelected(bool selected, Animate animate = Animate::Yes);
    QSize sizeHint() const override;

protected:
    explicit ToggleButton(QWidget* parent);

    virtual const CheckStyle& toggleStyle() const = 0;
    double progress() const;

private:
    AnimationController* m_progress;
};

}  // namespace qm::ui
