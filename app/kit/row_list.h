#pragma once

#include "app/kit/list_tile.h"

#include <QListView>
#include <QMarginsF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

// How a row is drawn right now.
struct RowPaintState {
    bool pressed = false;   // held down over the row (or over one of its targets)
    bool hovered = false;
    bool focused = false;   // the keyboard's current row while the list has the focus
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString pressedTarget;  // the in-row target held down, if any
};

// A part of a row that takes its own taps (an order's "Pay"), where it lies in the row's rect.
struct RowTarget {
    QString name;
    QRect rect;
};

// Draws the rows of a RowList from its model, without a widget per row. Heights are asked once
// per row and width: a painter answers from the index alone.
class RowPainter {
public:
    virtual ~RowPainter() = default;

    virtual int heightForWidth(const QModelIndex& index, int width) const = 0;
    virtual void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const = 0;
    // The row's in-row targets, laid out in `rect` for `direction`; none by default.
    virtual QList<RowTarget> targets(const QModelIndex& index, const QRect& rect, Qt::LayoutDirection direction) const;
    // The theme switched: drop what was derived from the old one.
    virtual void themeChanged() {}

    // The target of the row under `point`, or an empty name for the row itself.
    QString targetAt(const QModelIndex& index, const QRect& rect, QPoint point, Qt::LayoutDirection direction) const;
};

// Rows shaped like ListTile, painted by ListTileView from what `dataOf` reads of each index.
class ListTileRowPainter : public RowPainter {
public:
    using DataOf = std::function<ListTileData(const QModelIndex&)>;

    explicit ListTileRowPainter(DataOf dataOf, ListTile::StyleOf style = {});

    int heightForWidth(const QModelIndex& index, int width) const override;
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const override;
    void themeChanged() override { m_style.reset(); }

private:
    ListTileView view(const QModelIndex& index) const;

    DataOf m_dataOf;
    ListTile::StyleOf m_styleOf;
    mutable std::optional<ListTileStyle> m_style;
};

// A long list: a model's rows drawn by a RowPainter, only those in view. Each row's height is
// measured once per width and kept until the model changes that row, or the width, the theme or
// the language changes. Rows and their targets are tapped by the kit's one rule (press and
// release inside the same row or target; Enter, Return or Space on the current row), once per
// tap. For automation, "<objectName>#<row>" and "<objectName>#<row>/<target>" name a row and
// a target; the rows' texts are the model's accessible text, else its display text.
class RowList : public QListView {
    Q_OBJECT
public:
    explicit RowList(std::unique_ptr<RowPainter> painter, QWidget* parent = nullptr);
    ~RowList() override;

    void setModel(QAbstractItemModel* model) override;
    // The page's padding around the rows.
    void setPadding(const QMarginsF& padding);
    const RowPainter& rowPainter() const { return *m_painter; }

    // Where a row's target lies in the viewport, or an empty rect when the row has no such target.
    Q_INVOKABLE QRect targetRect(int row, const QString& target) const;
    Q_INVOKABLE QStringList rowTexts() const;

Q_SIGNALS:
    void rowTapped(int row);
    void targetTapped(int row, const QString& target);
    // The view shows its last screenful of rows (a page may load more).
    void nearEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Delegate;
    friend class Delegate;

    struct Press {
        QPersistentModelIndex index;
        QString target;
    };
    // The row and target under `point`, when there is a row.
    std::optional<Press> pressAt(QPoint point) const;
    void setPressedInside(bool inside);
    void fire(int row, const QString& target);
    void remeasureAll();
    void checkNearEnd();

    std::unique_ptr<RowPainter> m_painter;
    Delegate* m_delegate;
    std::optional<Press> m_press;  // a left press that began on a row is held
    bool m_pressInside = false;
};

}  // namespace qm
