#pragma once

#include "platform/toolkit/ui/toggle_button.h"

namespace qm::ui {

// A Material radio: a ring whose dot grows in when selected; radios with one parent are exclusive.
class RadioButton : public ToggleButton {
    Q_OBJECT
public:
    explicit RadioButton(QWidget* parent = nullptr);

protected:
    const CheckStyle& toggleStyle() const override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm::ui
