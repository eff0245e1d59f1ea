/*
 * Fills a page with one piece of content at a time over the branded background: a plain widget, a
 * scroll area built here, or a given row list. Each switch runs clear(), which empties the layout
 * and notes the scroll offset that showList() hands to its new scroll area. The scroll area and
 * the row list are held through QPointer, so those members turn null once the widgets are
 * destroyed.
 */
#include "app/kit/list_page_frame.h"

#include "app/kit/app_scroll_behavior.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/row_list.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qm {

ListPageFrame::ListPageFrame(QWidget* page) : m_page(page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ListPageFrame::clear() {
    m_scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // takeAt() hands the item over, and deleting an item leaves its widget alive, so both are
    // deleted, the widget first because it is reached through the item.
    while (QLayoutItem* item = m_page->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void ListPageFrame::showPlain(QWidget* content) {
    clear();
    m_scrolled = 0;
    m_page->layout()->addWidget(new BrandedPageBackground(content));
}

namespace {

// The page's sections one under the other within `padding`.
QWidget* sectionColumn(const QList<QWidget*>& sections, QMarginsF padding) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(padding.toMargins());
    column->setSpacing(int(scaledSpacing(16)));
    for (QWidget* section : sections) column->addWidget(section);
    return content;
}

}  // namespace

void ListPageFrame::showRows(RowList* rows, const QList<QWidget*>& sections, PullToRefresh::RefreshAction onRefresh) {
    const double side = pageSidePadding();
    // The rows keep the page's side and bottom padding; the header carries the top one and the
    // sections' spacing before the first row.
    rows->setHeader(sectionColumn(sections, QMarginsF(0, scaledSpacing(16), 0, scaledSpacing(16))));
    rows->setPadding(QMarginsF(side, 0, side, scaledSpacing(24)));
    // Header and padding are already updated by now, so a repeat call stops here and keeps the
    // refresher with its first onRefresh.
    if (m_rows == rows) return;
    clear();
    m_scrolled = 0;
    m_rows = rows;
    auto* refresher = new PullToRefresh(rows, std::move(onRefresh), QStringLiteral("assets/logo.png"));
    m_page->layout()->addWidget(new BrandedPageBackground(refresher));
}

QWidget* ListPageFrame::showList(const QList<QWidget*>& sections, PullToRefresh::RefreshAction onRefresh) {
    clear();
    const double side = pageSidePadding();
    auto* content = sectionColumn(sections, QMarginsF(side, scaledSpacing(16), side, scaledSpacing(24)));
    // The cast holds because sectionColumn() installs a QVBoxLayout; the stretch takes the spare
    // height, so short content stays at the top.
    static_cast<QVBoxLayout*>(content->layout())->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    applyAppScrollBehavior(m_scroll);
    m_scroll->verticalScrollBar()->setValue(m_scrolled);
    auto* refresher = new PullToRefresh(m_scroll, std::move(onRefresh), QStringLiteral("assets/logo.png"));
    m_page->layout()->addWidget(new BrandedPageBackground(refresher));
    return content;
}

}  // namespace qm
