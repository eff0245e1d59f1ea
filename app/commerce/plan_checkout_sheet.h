#pragma once

#include "common/json.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;

namespace qm {

class AppLocalizations;
class Text;

class Button;
class IconButton;

// The direct build's choice of how many periods of one plan to buy: the plan's details and
// features, a quantity stepper (1 to 12) with quick picks 1, 3, 6 and 12, the running amount
// and duration, and the purchase button, which hands the quantity back. It never closes
// itself on purchase; its close button closes it without buying.
class PlanCheckoutSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 4> kQuickPicks{1, 3, 6, 12};

    PlanCheckoutSheet(Json plan, std::function<void(int quantity)> onPurchase, QWidget* parent = nullptr);

    int selectedQuantity() const { return m_quantity; }
    QColor accentColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setQuantity(int quantity);
    void refresh();
    QWidget* buildHeader(const AppLocalizations& texts);
    QWidget* buildDetails(const AppLocalizations& texts);
    QWidget* buildFeatures(const AppLocalizations& texts);
    QWidget* buildQuantity(const AppLocalizations& texts);
    QWidget* buildBottomBar(const AppLocalizations& texts);

    Json m_plan;
    std::function<void(int)> m_onPurchase;
    int m_quantity = 1;
    IconButton* m_minus = nullptr;
    IconButton* m_plus = nullptr;
    QLabel* m_quantityText = nullptr;
    std::array<Button*, kQuickPicks.size()> m_picks{};
    Text* m_total = nullptr;
    Text* m_totalDuration = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_scrollBody = nullptr;
};

}  // namespace qm
