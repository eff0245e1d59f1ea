#pragma once

#include "platform/toolkit/ui/overlay_scroll_bars.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QWidget>

namespace qm::test {

// The scrolling views below `root` that show the platform's scroll bars (with arrows and a
// track) instead of the kit's themed overlay, each by its object name or else its class.
inline QStringList areasWithPlatformScrollBars(const QWidget* root) {
    QStringList names;
    for (const QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        const bool overlay = area->verticalScrollBar()->style() == ui::OverlayScrollBarStyle::instance() &&
                             area->horizontalScrollBar()->style() == ui::OverlayScrollBarStyle::instance() &&
                             area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
        if (!overlay)
            names << (area->objectName().isEmpty() ? QString::fromLatin1(area->metaObject()->className()) : area->objectName());
    }
    return names;
}

}  // namespace qm::test
