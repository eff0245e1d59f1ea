#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QWidget>

namespace qm {

// The round badge at the head of a step, 80 across with its icon 40 (scaled), in the active
// theme's colours: a white icon on the brand gradient, or the error colour's icon on a faint
// error tint with a ring (a destructive step). A faint primary tint is a TintedIconBox.
class IconCircle : public QWidget {
    Q_OBJECT
public:
    enum class Look { gradient, danger };

    IconCircle(ui::Icon icon, Look look, QWidget* parent = nullptr);

    void setIcon(ui::Icon icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::Icon m_icon;
    Look m_look;
};

}  // namespace qm
