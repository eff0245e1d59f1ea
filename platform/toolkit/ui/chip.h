#pragma once

#include "platform/toolkit/ui/animate.h"
#include "platform/toolkit/ui/icon.h"

#include <QAbstractButton>

namespace qm::ui {

// A pill-shaped, selectable chip with a label and an optional leading icon.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    explicit Chip(const QString& label, QWidget* parent = nullptr);

    void setIcon(const Icon& icon);
    void setSelected(bool selected, Animate animate = Animate::Yes);
    bool isSelected() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
};

}  // namespace qm::ui
