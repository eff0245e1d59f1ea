#include "app/kit/list_page_frame.h"

#include "app/kit/app_scroll_behavior.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/responsive_metrics.h"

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

QWidget* ListPageFrame::showList(const QList<QWidget*>& sections, PullToRefresh::RefreshAction onRefresh) {
    clear();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const double side = pageSidePadding();
    column->setContentsMargins(int(side), int(scaledSpacing(16)), int(side), int(scaledSpacing(24)));
    column->setSpacing(int(scaledSpacing(16)));
    for (QWidget* section : sections) column->addWidget(section);
    column->addStretch(1);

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
