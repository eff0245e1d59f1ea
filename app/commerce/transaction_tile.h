#pragma once

#include "platform/toolkit/ui/icon.h"

#include <QWidget>

#include <functional>

namespace qm {

// A row of the wallet's transaction list: the reason's icon in a tinted circle, the title
// and the age, and the signed amount at the right, all in the direction's colour.
class TransactionTile : public QWidget {
    Q_OBJECT
public:
    TransactionTile(ui::Icon icon, QColor color, QString title, QString subtitle, QString amount,
                    std::function<void()> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ui::Icon m_icon;
    QColor m_color;
    QString m_title;
    QString m_subtitle;
    QString m_amount;
    std::function<void()> m_onTap;
};

}  // namespace qm
