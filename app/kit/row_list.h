#pragma once

#include "app/kit/list_tile.h"
#include "app/kit/tappable.h"
#include "common/clock.h"

#include <QListView>
#include <QMarginsF>
#include <QPointer>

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
    // The theme or the language switched: drop what was derived from the old one (colours, and
    // fonts, whose families the language decides).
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

// A long list: a model's rows drawn by a RowPainter, only those in view. Rows in and near the
// view are measured before they show; the others stand at an estimate (the mean of the first
// rows) and are measured a batch at a time while the app is idle, the row at the top of the
// view staying put as they turn exact. A row's height is kept until the model changes that
// row, or the width, the theme or the language changes. A header widget may stand above the
// first row and scroll with the rows. Rows and their targets are tapped by the kit's one rule
// (TapRule: press and release on the same row or target; Enter, Return or Space on the current
// row), once per tap; a press during which the rows moved under the pointer (the list
// scrolled, or was pulled to refresh) taps nothing. For automation, "<objectName>#<row>" and
// "<objectName>#<row>/<target>" name a row and a target; the rows' texts are the model's
// accessible text, else its display text.
class RowList : public QListView {
    Q_OBJECT
public:
    explicit RowList(std::unique_ptr<RowPainter> painter, QWidget* parent = nullptr);
    ~RowList() override;

    void setModel(QAbstractItemModel* model) override;
    // The page's padding around the rows.
    void setPadding(const QMarginsF& padding);
    const RowPainter& rowPainter() const { return *m_painter; }
    // A widget above the first row (a page's title and filters) that scrolls with the rows; it
    // replaces the one before, which is deleted. It shows while the list has rows.
    void setHeader(QWidget* header);
    QWidget* header() const { return m_header; }

    // Where a row lies in the viewport, without the header above the first one.
    QRect rowRect(const QModelIndex& index) const;
    // Where a row's target lies in the viewport (the row itself for an empty name), or an empty
    // rect when the row has no such target.
    Q_INVOKABLE QRect targetRect(int row, const QString& target) const;
    Q_INVOKABLE QStringList rowTexts() const;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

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
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    class Delegate;
    friend class Delegate;

    struct Press {
        QPersistentModelIndex index;
        QString target;
        bool operator==(const Press&) const = default;
    };
    // The row and target under `point`, when there is a row.
    std::optional<Press> pressAt(QPoint point) const;
    // Where the pressed row stands on the screen.
    QPoint pressedRowOnScreen() const;
    // Whether the pointer at `point` is still on the pressed row or target, the row unmoved.
    bool onPressed(QPoint point) const;
    void updatePressedRow();
    void fire(int row, const QString& target);
    void remeasureAll();
    // Measures the rows in and near the view that are still estimated, laying the rows out
    // again when one's height was not the estimate.
    void measureInView();
    // Lays the rows out again from their heights now, the row at the top of the view kept in place.
    void relayoutKeepingTop();
    int rowAtY(int y) const;
    void scheduleRefine();
    void refineSome();
    void checkNearEnd();
    int measureHeader(int width);
    void placeHeader();

    std::unique_ptr<RowPainter> m_painter;
    Delegate* m_delegate;
    std::optional<Press> m_press;  // a left press that began on a row is held
    QPoint m_pressedRowAt;  // where the pressed row stood on the screen when the press began
    TapRule m_tap;
    Timer m_refine;
    bool m_measuring = false;
    std::vector<QMetaObject::Connection> m_modelConnections;
    Timer m_themeSettled;
    QPointer<QWidget> m_header;
    int m_headerHeight = 0;  // as the last layout measured it
};

}  // namespace qm
