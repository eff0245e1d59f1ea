#pragma once

#include "platform/toolkit/ui/toggle_button.h"

namespace qm::ui {

// A Material checkbox: the box fills and the tick draws in when checked.
class CheckBox : public ToggleButton {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);

protected:
    const CheckStyle& toggleStyle() const override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm::ui
