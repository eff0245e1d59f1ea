#pragma once

#include <QList>
#include <QWidget>

namespace qm {

// The plan cards in rows: 3 columns from a width of 740, 2 from 460, else 1; 18 apart both
// ways; every card as wide as the others and as tall as the tallest of its row. A last row
// that is not full keeps its empty places.
class PlanGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 18;

    explicit PlanGrid(const QList<QWidget*>& cards, QWidget* parent = nullptr);

    int columns() const;
    const QList<QWidget*>& cards() const { return m_cards; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    double cardWidth(int width) const;
    QList<int> rowHeights(int width) const;
    void arrange();

    QList<QWidget*> m_cards;
};

}  // namespace qm
