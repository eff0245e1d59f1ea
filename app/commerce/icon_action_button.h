#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QAbstractButton>

#include <functional>

namespace qm {

// A round icon button of the commerce pages' headers: the back arrow and the refresh
// action. Light haptic feedback on each press; an optional tooltip.
class IconActionButton : public QAbstractButton {
    Q_OBJECT
public:
    IconActionButton(ui::Icon icon, std::function<void()> onPressed, const QString& tooltip = {},
                     QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ui::Icon m_icon;
    bool m_hovered = false;
};

}  // namespace qm
