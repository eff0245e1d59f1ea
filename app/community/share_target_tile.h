#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace qm {

// One target of the share-for-bonus sheet: its icon on a tinted circle and its name; the
// selected tile is tinted and bordered in purple and carries a check mark.
class ShareTargetTile : public QWidget {
    Q_OBJECT
public:
    ShareTargetTile(ui::Icon icon, QColor color, QString name, std::function<void()> onTap, QWidget* parent = nullptr);

    void setName(const QString& name);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ui::Icon m_icon;
    QColor m_color;
    QString m_name;
    std::function<void()> m_onTap;
    bool m_selected = false;
};

}  // namespace qm
