/*
 * Builds a page from nested parts: a column inside a body widget, the body inside a scroll area,
 * and the scroll area inside a pull-to-refresh wrapper that fills the page. The margins depend on
 * the current size and safe area, so they are set on resize and not in the constructor. The
 * indicator keeps no state and draws from what the wrapper passes at each paint.
 */
#include "app/kit/page_scaffold.h"

#include "app/kit/active_theme.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/column_frame.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/media_data.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <numbers>

namespace qm {
namespace {

constexpr double kDiscSize = 40;

// The standard indicator: a spinner on a small surface disc, its arc growing with the pull.
class SpinnerPullIndicator : public PullIndicatorView {
public:
    void paint(QPainter& p, const QRectF& area, const PullIndicatorState& state) const override {
        const AppTheme& theme = ActiveTheme::instance().theme();
        p.fillRect(area, theme.pageBackground);
        // An opening lower than half the disc, 20, shows only the background.
        if (area.height() < kDiscSize / 2) return;
        const QRectF disc(area.center() - QPointF(kDiscSize, kDiscSize) / 2, QSizeF(kDiscSize, kDiscSize));
        paintBox(p, disc, kDiscSize / 2, theme.colors.surface, theme.colors.outlineVariant, 1);
        const QRectF arc = disc.adjusted(10, 10, -10, -10);
        if (state.isRefreshing) {
            paintSpinner(p, arc, theme.colors.primary, 2.5, state.spin);
            return;
        }
        QPen pen(theme.colors.primary, 2.5);
        p.setPen(pen);
        // Qt counts angles in sixteenths of a degree, and negative spans run clockwise, here from
        // twelve o'clock. A progress of 0.5 gives -2400, an arc of 150 degrees; a full pull stops
        // at 300, so the ring stays open.
        p.drawArc(arc, 90 * 16, int(-state.progress * 300 * 16));
    }
};

}  // namespace

PageScaffold::PageScaffold(ColumnFrame* content, PullToRefresh::RefreshAction onRefresh, QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea), m_body(new QWidget) {
    setObjectName(QStringLiteral("page-scaffold"));
    m_scroll->setWidgetResizable(true);
    content->setMaximumWidth(kMaxContentWidth);
    auto* row = new QHBoxLayout(m_body);
    // The content takes the width up to its maximum; the rest is shared by the sides.
    row->addStretch(1);
    row->addWidget(content, 1000, Qt::AlignTop);
    row->addStretch(1);
    m_scroll->setWidget(m_body);
    applyAppScrollBehavior(m_scroll);

    auto* refresher = new PullToRefresh(m_scroll, std::move(onRefresh), std::make_unique<SpinnerPullIndicator>());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(refresher);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void PageScaffold::resizeEvent(QResizeEvent*) {
    // The safe area insets the scroll area as a whole, while the margins set on the body below
    // belong to the content and scroll with it.
    layout()->setContentsMargins(ui::mediaDataOf(this).safeArea.toMargins());
    const int side = m_scroll->viewport()->width() >= kWideFrom ? 28 : 16;
    m_body->layout()->setContentsMargins(side, 16, side, 24);
}

void PageScaffold::paintEvent(QPaintEvent*) {
    // Fills the whole widget, so the strips left free for the safe area have the page colour too.
    QPainter(this).fillRect(rect(), ActiveTheme::instance().theme().pageBackground);
}

}  // namespace qm
