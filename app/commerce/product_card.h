#pragma once

#include "common/json.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace qm {

class AppLocalizations;

// One plan of the shop (a shop product map): badge, name, duration, prices and a purchase
// button. A card with a badge is highlighted. A tap anywhere and the button run the same action.
class ProductCard : public QWidget {
    Q_OBJECT
public:
    ProductCard(const Json& product, const AppLocalizations& texts, std::function<void()> onTap, QWidget* parent = nullptr);

    bool isHighlighted() const { return m_highlighted; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:

    std::function<void()> m_onTap;
    bool m_highlighted;
    QVBoxLayout* m_column;
};

}  // namespace qm
