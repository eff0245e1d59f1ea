#include "app/kit/row_list.h"

#include "app/kit/active_theme.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/glue/haptic_feedback.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace qm {

QList<RowTarget> RowPainter::targets(const QModelIndex&, const QRect&, Qt::LayoutDirection) const { return {}; }

QString RowPainter::targetAt(const QModelIndex& index, const QRect& rect, QPoint point, Qt::LayoutDirection direction) const {
    for (const RowTarget& target : targets(index, rect, direction)) {
        if (target.rect.contains(point)) return target.name;
    }
    return {};
}

ListTileRowPainter::ListTileRowPainter(DataOf dataOf, ListTile::StyleOf style)
    : m_dataOf(std::move(dataOf)), m_styleOf(style ? std::move(style) : ListTile::StyleOf(&listTileStyle)) {}

ListTileView ListTileRowPainter::view(const QModelIndex& index) const {
    if (!m_style) m_style = m_styleOf(ActiveTheme::instance().theme());
    return ListTileView(m_dataOf(index), *m_style);
}

int ListTileRowPainter::heightForWidth(const QModelIndex& index, int width) const { return view(index).heightForWidth(width); }

void ListTileRowPainter::paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const {
    view(index).paint(painter, rect, state.direction, state.pressed);
}

// Asks the painter for heights, keeping each row's answer for the width it was asked at, and
// hands it the rows the view paints with their state. A row not measured yet at this width
// stands at the estimate, which is fixed per width so the layout can tell an estimate turned
// exact.
class RowList::Delegate : public QAbstractItemDelegate {
public:
    explicit Delegate(RowList* list) : QAbstractItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = syncWidth();
        const int row = index.row();
        const int guess = estimate();  // first: finding it measures the first rows
        const int height = known(row) ? m_heights[std::size_t(row)] : guess;
        const int header = row == 0 ? m_list->measureHeader(width) : 0;
        return {width, header + height};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        RowPaintState state;
        state.direction = option.direction;
        state.hovered = option.state.testFlag(QStyle::State_MouseOver);
        state.focused = option.state.testFlag(QStyle::State_HasFocus) && m_list->hasFocus();
        if (m_list->m_press && m_list->m_tap.isPressed() && m_list->m_press->index == index) {
            state.pressed = true;
            state.pressedTarget = m_list->m_press->target;
        }
        const QRect rect = m_list->rowRect(index);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // A row draws within its own rect, as a widget would; an entering row does not smear its neighbours.
        painter->setClipRect(rect, Qt::IntersectClip);
        m_list->m_painter->paint(*painter, rect, index, state);
        painter->restore();
    }

    void forgetAll() {
        m_heights.clear();
        m_estimate.reset();
        m_cursor = 0;
    }

    void forget(int first, int last) {
        for (int row = first; row <= last && row < int(m_heights.size()); ++row) m_heights[std::size_t(row)] = kUnknown;
        m_cursor = std::min(m_cursor, first);
    }

    // Measures the rows from `first` to `last` not measured yet; answers whether one of them is
    // not as high as the layout took it to be.
    bool measure(int first, int last) const {
        syncWidth();
        bool moved = false;
        for (int row = first; row <= last; ++row) {
            if (!known(row)) moved = measureRow(row) != estimate() || moved;
        }
        return moved;
    }

    struct Refined {
        bool moved = false;
        bool done = false;
    };
    // Measures up to `budget` rows still estimated, going on from where the last batch ended.
    Refined refine(int rows, int budget) const {
        syncWidth();
        Refined refined;
        int measured = 0;
        for (int scanned = 0; scanned < rows && measured < budget; ++scanned) {
            if (m_cursor >= rows) m_cursor = 0;
            const int row = m_cursor++;
            if (known(row)) continue;
            refined.moved = measureRow(row) != estimate() || refined.moved;
            ++measured;
        }
        refined.done = measured < budget;
        return refined;
    }

    // Measures changed rows again; answers whether the rows must be laid out again (a height
    // changed), so a row changing in place costs only itself. A row still estimated stays so.
    bool remeasure(int first, int last) {
        bool moved = false;
        for (int row = first; row <= last; ++row) {
            if (!known(row)) continue;
            const int height = m_list->m_painter->heightForWidth(m_list->model()->index(row, 0), m_width);
            moved = height != std::exchange(m_heights[std::size_t(row)], height) || moved;
        }
        return moved;
    }

    void inserted(int first, int last) {
        if (first <= int(m_heights.size())) m_heights.insert(m_heights.begin() + first, std::size_t(last - first + 1), kUnknown);
        m_cursor = std::min(m_cursor, first);
    }

    void removed(int first, int last) {
        const int size = int(m_heights.size());
        if (first < size) m_heights.erase(m_heights.begin() + first, m_heights.begin() + std::min(last + 1, size));
    }

private:
    static constexpr int kUnknown = -1;
    // The rows the estimate is the mean of: those a list shows first.
    static constexpr int kEstimateRows = 8;

    // Heights kept are for the viewport's width; another width starts over.
    int syncWidth() const {
        const int width = m_list->viewport()->width();
        if (width != m_width) {
            m_heights.clear();
            m_estimate.reset();
            m_cursor = 0;
            m_width = width;
        }
        return width;
    }

    bool known(int row) const { return row < int(m_heights.size()) && m_heights[std::size_t(row)] != kUnknown; }

    int measureRow(int row) const {
        if (row >= int(m_heights.size())) m_heights.resize(std::size_t(row) + 1, kUnknown);
        return m_heights[std::size_t(row)] = m_list->m_painter->heightForWidth(m_list->model()->index(row, 0), m_width);
    }

    int estimate() const {
        if (m_estimate) return *m_estimate;
        const int rows = std::min(m_list->model() ? m_list->model()->rowCount() : 0, kEstimateRows);
        int sum = 0;
        for (int row = 0; row < rows; ++row) sum += known(row) ? m_heights[std::size_t(row)] : measureRow(row);
        m_estimate = rows > 0 ? (sum + rows / 2) / rows : 0;
        return *m_estimate;
    }

    RowList* m_list;
    mutable std::vector<int> m_heights;
    mutable std::optional<int> m_estimate;
    mutable int m_width = -1;
    mutable int m_cursor = 0;  // where the next batch of estimated rows is looked for
};

RowList::RowList(std::unique_ptr<RowPainter> painter, QWidget* parent)
    : QListView(parent), m_painter(std::move(painter)), m_delegate(new Delegate(this)) {
    setItemDelegate(m_delegate);
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAutoFillBackground(false);
    applyAppScrollBehavior(this);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        // Colours follow every step of a switch; the heights of every row are measured again
        // once, when it has settled, not on each of its frames.
        m_painter->themeChanged();
        viewport()->update();
        m_themeSettled = Clock::instance().singleShot(ActiveTheme::kSwitchDuration, [this] { remeasureAll(); });
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RowList::checkNearEnd);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &RowList::checkNearEnd);
}

RowList::~RowList() = default;

void RowList::setModel(QAbstractItemModel* model) {
    for (const auto& connection : std::exchange(m_modelConnections, {})) disconnect(connection);
    m_delegate->forgetAll();
    m_press.reset();
    m_tap.cancel();
    QListView::setModel(model);
    if (!model) return;
    const auto forgetAll = [this] { m_delegate->forgetAll(); };
    m_modelConnections = {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) { if (!parent.isValid()) m_delegate->inserted(first, last); }),
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int first, int last) { if (!parent.isValid()) m_delegate->removed(first, last); }),
        // The list view lays rows out again on inserts and removals, not when a row's data
        // changes: that needs it only when a height changed.
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    if (m_delegate->remeasure(topLeft.row(), bottomRight.row())) scheduleDelayedItemsLayout();
                }),
        connect(model, &QAbstractItemModel::modelReset, this, forgetAll),
        connect(model, &QAbstractItemModel::rowsMoved, this, forgetAll),
        connect(model, &QAbstractItemModel::layoutChanged, this, forgetAll),
    };
}

void RowList::setPadding(const QMarginsF& padding) { setViewportMargins(padding.toMargins()); }

void RowList::setHeader(QWidget* header) {
    if (m_header) {
        m_header->hide();
        m_header->deleteLater();
    }
    m_header = header;
    m_headerHeight = 0;
    if (header) {
        // A list's viewport stands on the Base role, whose text colour its children would take
        // for their own; the header is page content and keeps the page's colours.
        header->setBackgroundRole(QPalette::Window);
        header->setParent(viewport());
        header->installEventFilter(this);
        header->show();
    }
    m_delegate->forget(0, 0);
    scheduleDelayedItemsLayout();
}

int RowList::measureHeader(int width) {
    if (!m_header) return m_headerHeight = 0;
    const int wanted = m_header->hasHeightForWidth() ? m_header->heightForWidth(width) : m_header->sizeHint().height();
    m_headerHeight = std::clamp(wanted, m_header->minimumHeight(), m_header->maximumHeight());
    return m_headerHeight;
}

void RowList::placeHeader() {
    if (!m_header) return;
    const QModelIndex first = model() ? model()->index(0, 0) : QModelIndex();
    const int top = first.isValid() ? visualRect(first).top() : 0;
    const QRect place(0, top, viewport()->width(), m_headerHeight);
    if (m_header->geometry() != place) m_header->setGeometry(place);
}

void RowList::updateGeometries() {
    QListView::updateGeometries();
    placeHeader();
}

void RowList::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    placeHeader();
    // Scrolling lays nothing out: rows that came into view are measured before they show.
    measureInView();
}

bool RowList::eventFilter(QObject* watched, QEvent* event) {
    // The header's content changed: its height may have, and the first row's place with it.
    if (watched == m_header && event->type() == QEvent::LayoutRequest) scheduleDelayedItemsLayout();
    return QListView::eventFilter(watched, event);
}

bool RowList::viewportEvent(QEvent* event) {
    // The header, the viewport's one child, asks for another size.
    if (event->type() == QEvent::LayoutRequest && m_header) scheduleDelayedItemsLayout();
    return QListView::viewportEvent(event);
}

QRect RowList::rowRect(const QModelIndex& index) const {
    const QRect rect = visualRect(index);
    return index.row() == 0 ? rect.adjusted(0, m_headerHeight, 0, 0) : rect;
}

QRect RowList::targetRect(int row, const QString& target) const {
    const QModelIndex index = model() ? model()->index(row, 0) : QModelIndex();
    if (!index.isValid()) return {};
    const QRect rect = rowRect(index);
    if (target.isEmpty()) return rect;
    for (const RowTarget& candidate : m_painter->targets(index, rect, layoutDirection())) {
        if (candidate.name == target) return candidate.rect;
    }
    return {};
}

QStringList RowList::rowTexts() const {
    QStringList texts;
    if (!model()) return texts;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QVariant accessible = index.data(Qt::AccessibleTextRole);
        texts << (accessible.isValid() ? accessible.toString() : index.data(Qt::DisplayRole).toString());
    }
    return texts;
}

std::optional<RowList::Press> RowList::pressAt(QPoint point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || !rowRect(index).contains(point)) return std::nullopt;
    return Press{index, m_painter->targetAt(index, rowRect(index), point, layoutDirection())};
}

QPoint RowList::pressedRowOnScreen() const {
    if (!m_press || !m_press->index.isValid()) return {};
    return viewport()->mapToGlobal(rowRect(m_press->index).topLeft());
}

// The row itself, not the scroll offset: rows measured while the press is held move the offset
// and keep the rows in view where they are.
bool RowList::onPressed(QPoint point) const {
    return m_press && pressAt(point) == m_press && pressedRowOnScreen() == m_pressedRowAt;
}

void RowList::updatePressedRow() {
    if (m_press && m_press->index.isValid()) viewport()->update(rowRect(m_press->index));
}

void RowList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
    event->accept();
    m_tap.cancel();
    m_press = pressAt(event->position().toPoint());
    if (!m_press) return;
    setCurrentIndex(m_press->index);
    m_pressedRowAt = pressedRowOnScreen();
    m_tap.press();
    updatePressedRow();
}

void RowList::mouseMoveEvent(QMouseEvent* event) {
    if (!m_press) return QListView::mouseMoveEvent(event);
    event->accept();
    // A row that moved under the pointer was dragged (scrolled, or pulled to refresh), not tapped.
    if (pressedRowOnScreen() != m_pressedRowAt && m_tap.isTracking()) {
        m_tap.cancel();
        updatePressedRow();
        return;
    }
    if (m_tap.move(onPressed(event->position().toPoint()))) updatePressedRow();
}

void RowList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
    event->accept();
    const bool tap = m_tap.release(onPressed(event->position().toPoint()));
    const auto press = std::exchange(m_press, std::nullopt);
    if (!press) return;
    if (press->index.isValid()) viewport()->update(rowRect(press->index));
    if (tap && press->index.isValid()) fire(press->index.row(), press->target);
}

void RowList::keyPressEvent(QKeyEvent* event) {
    const TapKey key = currentIndex().isValid() ? tapKeyOf(*event) : TapKey::none;
    if (key == TapKey::none) return QListView::keyPressEvent(event);
    event->accept();
    if (key == TapKey::tap) fire(currentIndex().row(), {});
}

void RowList::fire(int row, const QString& target) {
    giveFeedback(TapFeedback::tap);
    // A tap may close the page that holds the list: touch nothing after the signal.
    if (target.isEmpty()) Q_EMIT rowTapped(row);
    else Q_EMIT targetTapped(row, target);
}

void RowList::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    const auto type = event->type();
    // The new language's font families reach the application's font before this event.
    if (type == QEvent::LanguageChange) m_painter->themeChanged();
    if (type == QEvent::LanguageChange || type == QEvent::LayoutDirectionChange || type == QEvent::FontChange) remeasureAll();
}

void RowList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The list view lays its rows out again when its height changes, not its width, which
    // changes every height (the delegate drops the heights of another width by itself).
    if (event->size().width() != event->oldSize().width()) scheduleDelayedItemsLayout();
    else measureInView();
    checkNearEnd();
}

void RowList::remeasureAll() {
    m_delegate->forgetAll();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void RowList::doItemsLayout() {
    QListView::doItemsLayout();
    measureInView();
    scheduleRefine();
}

void RowList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The rows around the one asked for are exact before the view is placed by them.
    if (index.isValid() && model()) {
        executeDelayedItemsLayout();
        const int rows = viewport()->height() / std::max(1, m_delegate->sizeHint({}, index).height()) + 1;
        if (m_delegate->measure(std::max(0, index.row() - rows), std::min(model()->rowCount() - 1, index.row() + rows))) {
            relayoutKeepingTop();
        }
    }
    QListView::scrollTo(index, hint);
}

int RowList::rowAtY(int y) const {
    const QModelIndex index = indexAt(QPoint(viewport()->width() / 2, y));
    if (index.isValid()) return index.row();
    return y < visualRect(model()->index(0, 0)).top() ? 0 : model()->rowCount() - 1;
}

void RowList::measureInView() {
    // Laying out again moves the view, which asks for this again.
    if (m_measuring || !model() || model()->rowCount() == 0 || viewport()->height() <= 0) return;
    const QScopedValueRollback measuring(m_measuring, true);
    executeDelayedItemsLayout();
    // Half a view beyond each edge, so a short scroll finds its rows measured; a few passes,
    // since rows shorter than their estimate bring more rows into view.
    for (int pass = 0; pass < 4; ++pass) {
        const int margin = viewport()->height() / 2;
        if (!m_delegate->measure(rowAtY(-margin), rowAtY(viewport()->height() + margin))) return;
        relayoutKeepingTop();
    }
}

void RowList::relayoutKeepingTop() {
    const QPersistentModelIndex top = indexAt(QPoint(viewport()->width() / 2, 0));
    const int before = top.isValid() ? visualRect(top).top() : 0;
    QListView::doItemsLayout();
    if (!top.isValid()) return;
    QScrollBar* bar = verticalScrollBar();
    if (const int shift = visualRect(top).top() - before) bar->setValue(bar->value() + shift);
}

void RowList::scheduleRefine() {
    if (m_refine.isActive() || !model() || model()->rowCount() == 0) return;
    m_refine = Clock::instance().singleShot(Millis(0), [this] { refineSome(); });
}

void RowList::refineSome() {
    if (!model()) return;
    // A batch costs a few milliseconds, and one layout when an estimate was off.
    constexpr int kBatch = 400;
    const auto refined = m_delegate->refine(model()->rowCount(), kBatch);
    if (refined.moved) relayoutKeepingTop();
    if (!refined.done) scheduleRefine();
}

void RowList::checkNearEnd() {
    if (!model() || model()->rowCount() == 0) return;
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() - bar->value() <= viewport()->height()) Q_EMIT nearEnd();
}

}  // namespace qm
