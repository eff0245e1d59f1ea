/*
 * Stacks the given widgets in a column inside a resizable scroll area, which takes ownership of
 * them through the inner list widget.
 */
#include "app/kit/padded_list_view.h"

#include <QVBoxLayout>

namespace qm {

PaddedListView::PaddedListView(const QList<QWidget*>& children, QMarginsF padding, ScrollPhysics, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("padded-list-view"));
    setWidgetResizable(true);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(padding.toMargins());
    column->setSpacing(0);
    for (QWidget* child : children) column->addWidget(child);
    // Takes up spare height, so a short list stays at the top instead of spreading out.
    column->addStretch(1);
    setWidget(list);
    applyAppScrollBehavior(this);
}

}  // namespace qm
