#pragma once

#include "app/kit/pull_to_refresh.h"

#include <QList>
#include <QPointer>

class QScrollArea;
class QWidget;

namespace qm {

class RowList;

// The frame a list page (orders, wallet) rebuilds into: its sections in one column with the
// page's side padding, in a scroll area that keeps its reading position across rebuilds,
// under the logo pull-to-refresh and the branded background.
class ListPageFrame {
public:
    // Gives `page` the layout the frame fills.
    explicit ListPageFrame(QWidget* page);

    // Drops what the page shows, remembering how far it was scrolled.
    void clear();
    // `content` alone on the background: no scrolling, no pull, and the next list starts at
    // the top.
    void showPlain(QWidget* content);
    // The sections, top to bottom; returns the widget that holds them, for the page's own
    // entrance effects.
    QWidget* showList(const QList<QWidget*>& sections, PullToRefresh::RefreshAction onRefresh);
    // The sections as the header of `rows`, which scroll with them. A list already shown stays
    // where it was scrolled; only its header is replaced.
    void showRows(RowList* rows, const QList<QWidget*>& sections, PullToRefresh::RefreshAction onRefresh);

private:
    QWidget* m_page;
    QPointer<QScrollArea> m_scroll;
    QPointer<RowList> m_rows;
    int m_scrolled = 0;
};

}  // namespace qm
