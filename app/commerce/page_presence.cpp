/*
 * Walks up from the view to its nearest enclosing page and returns that page's isStillShown().
 */
#include "app/commerce/page_presence.h"

#include "platform/toolkit/ui/page.h"

namespace qm {

bool isPageShown(const QPointer<QWidget>& view) {
    if (!view) return false;
    for (QWidget* w = view.data(); w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<ui::Page*>(w)) return page->isStillShown();
    }
    return true;
}

}  // namespace qm
