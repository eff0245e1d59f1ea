#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QWidget>

namespace qm {

// A round badge: a white icon on the brand gradient (the head of a step), the error colour's
// icon on a faint error tint with a border (the deletion), or the primary colour's icon on
// a faint primary tint (the rows of the account details).
class IconCircle : public QWidget {
    Q_OBJECT
public:
    enum class Look { gradient, danger, tinted };

    IconCircle(ui::Icon icon, Look look, double diameter = 80, double iconSize = 40, QWidget* parent = nullptr);

    void setIcon(ui::Icon icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::Icon m_icon;
    Look m_look;
    double m_iconSize;
};

}  // namespace qm
