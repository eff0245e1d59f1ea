#pragma once

#include "platform/toolkit/ui/icon_view.h"

#include <functional>

namespace qm {

// An icon that acts when tapped (the copy buttons of the account details and the serial).
class TapIcon : public ui::IconView {
    Q_OBJECT
public:
    TapIcon(const QString& viewKey, ui::Icon icon, double size, QColor color, std::function<void()> onTap,
            QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace qm
