/*
 * Places its child cards by hand, without a QLayout. Column count and card width follow from the
 * grid's width, and rowHeights derives the height of each row from them. heightForWidth, which a
 * parent layout asks, and arrange, which sets the geometry, both use rowHeights, so the height
 * asked for fits the rows as placed. A resize, a layout request or a change of reading direction
 * places the cards again.
 */
#include "app/commerce/plan_grid.h"

#include "app/commerce/plan_cards.h"

#include <QEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace qm {

PlanGrid::PlanGrid(const QList<QWidget*>& cards, QWidget* parent) : QWidget(parent), m_cards(cards) {
    setObjectName(QStringLiteral("shop-plan-grid"));
    // The grid owns the cards from here on; m_cards only keeps their order.
    for (QWidget* card : m_cards) card->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int PlanGrid::columns() const { return planGridColumns(width()); }

double PlanGrid::cardWidth(int width) const {
    const int count = planGridColumns(width);
    return std::max(0.0, double(width - kGap * (count - 1)) / count);
}

QList<int> PlanGrid::rowHeights(int width) const {
    const int count = planGridColumns(width);
    // Rounded down so that no card is measured wider than arrange makes it: a grid of 740 has
    // cards of (740 - 36) / 3 = 234.67, measured at 234 and placed 235, 234 and 235 wide.
    const int cardWide = int(std::floor(cardWidth(width)));
    QList<int> heights;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const QWidget* card = m_cards[i];
        const int height = card->hasHeightForWidth() ? card->heightForWidth(cardWide)
                                                     : std::max(card->sizeHint().height(), card->minimumHeight());
        if (i % count == 0) heights.append(height);
        else heights.last() = std::max(heights.last(), height);
    }
    return heights;
}

int PlanGrid::heightForWidth(int width) const {
    const QList<int> heights = rowHeights(width);
    int total = 0;
    for (int h : heights) total += h;
    return total + kGap * std::max<qsizetype>(0, heights.size() - 1);
}

QSize PlanGrid::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 720;
    return QSize(width, heightForWidth(width));
}

void PlanGrid::resizeEvent(QResizeEvent*) { arrange(); }

bool PlanGrid::event(QEvent* event) {
    // A card asking for another height moves the rows.
    if (event->type() == QEvent::LayoutRequest) {
        arrange();
        // The total height may have changed as well, so the parent layout has to ask for it again.
        updateGeometry();
    }
    if (event->type() == QEvent::LayoutDirectionChange) arrange();
    return QWidget::event(event);
}

void PlanGrid::arrange() {
    const int count = planGridColumns(width());
    const double wide = cardWidth(width());
    const QList<int> heights = rowHeights(width());
    int top = 0;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const qsizetype row = i / count;
        const int column = int(i % count);
        // Both edges are rounded from the exact position, so rounding errors do not add up across
        // the row.
        const int left = int(std::lround(column * (wide + kGap)));
        const int right = int(std::lround(column * (wide + kGap) + wide));
        // Right to left the first plan stands at the right, as the text runs.
        const QRect cell(left, top, right - left, heights[row]);
        m_cards[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), cell));
        if (column == count - 1 || i == m_cards.size() - 1) top += heights[row] + kGap;
    }
}

}  // namespace qm
