/*
 * Builds the two widgets that fill the plans section in place of the grid, one while products load
 * and one when there are none; padding and ring size are scaled once, when the box is made.
 */
#include "app/commerce/shop_section_states.h"

#include "app/kit/card_styles.h"
#include "app/kit/empty_state.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/progress_indicator.h"

#include <QVBoxLayout>

namespace qm {

QWidget* shopLoadingBox() {
    auto* box = makeCard({});
    box->setObjectName(QStringLiteral("shop-loading-box"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(scaledPaddingAll(24).toMargins());
    auto* ring = new ui::ProgressIndicator;
    const int side = int(scaledIconSize(28));
    ring->setFixedSize(side, side);
    column->addWidget(ring, 0, Qt::AlignCenter);
    return box;
}

QWidget* shopEmptyBox(const QString& text) {
    auto* box = new EmptyState({.line = text});
    box->setObjectName(QStringLiteral("shop-empty-box"));
    return box;
}

}  // namespace qm
