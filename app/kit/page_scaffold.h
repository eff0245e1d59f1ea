#pragma once

#include "app/kit/pull_to_refresh.h"

#include <QWidget>

class QScrollArea;

namespace qm {

class ColumnFrame;

// The frame of the three tab pages: the page background, a vertically scrolling body
// that always takes a pull (even when short), the content centred at most 1180 wide with
// 28 at the sides from an available width of 760 (else 16), 16 above and 24 below, and
// the standard pull-to-refresh indicator that runs `onRefresh`.
class PageScaffold : public QWidget {
    Q_OBJECT
public:
    PageScaffold(ColumnFrame* content, PullToRefresh::RefreshAction onRefresh, QWidget* parent = nullptr);

    static constexpr int kMaxContentWidth = 1180;
    static constexpr int kWideFrom = 760;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollArea* m_scroll;
    QWidget* m_body;
};

}  // namespace qm
