/*
 * Fills a scrolling column with items from a callback, in index order, checking after each scroll,
 * range change or resize whether more are needed. Items once built stay in the column.
 */
#include "app/kit/builder_list_view.h"

#include <QScrollBar>
#include <QVBoxLayout>

namespace qm {

BuilderListView::BuilderListView(ItemBuilder itemBuilder, int itemCount, QMarginsF padding, ScrollPhysics,
                                 QWidget* parent)
    : QScrollArea(parent), m_builder(std::move(itemBuilder)), m_count(itemCount) {
    setObjectName(QStringLiteral("builder-list-view"));
    setWidgetResizable(true);
    auto* list = new QWidget;
    m_column = new QVBoxLayout(list);
    m_column->setContentsMargins(padding.toMargins());
    m_column->setSpacing(0);
    // Stays last, as items are inserted before it, and keeps a short list at the top.
    m_column->addStretch(1);
    setWidget(list);
    applyAppScrollBehavior(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BuilderListView::buildVisible);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &BuilderListView::buildVisible);
}

void BuilderListView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    buildVisible();
}

void BuilderListView::buildVisible() {
    // Build until the built items reach one screen below the visible area.
    const int want = verticalScrollBar()->value() + 2 * viewport()->height();
    while (m_built < m_count && widget()->sizeHint().height() < want) {
        m_column->insertWidget(m_built, m_builder(m_built));
        ++m_built;
    }
}

}  // namespace qm
