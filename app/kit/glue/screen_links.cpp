/*
 * Looks up the nearest ScreenLinks above the context on each call and runs the matching callback
 * from it. Nothing is cached, so a call sees the links provided at that moment.
 */
#include "app/kit/glue/screen_links.h"

#include "platform/toolkit/ui/provider.h"

namespace qm {
namespace {

const ScreenLinks* findScreenLinks(const QWidget* context) { return ui::findProvided<ScreenLinks>(context); }

}  // namespace

QWidget* linkedNoticeBell(const QWidget* context) {
    const ScreenLinks* links = findScreenLinks(context);
    // Both tests are needed: calling an empty std::function would throw.
    return links && links->links().noticeBell ? links->links().noticeBell() : nullptr;
}

void openRatingSheet(QWidget* context) {
    const ScreenLinks* links = findScreenLinks(context);
    if (links && links->links().showRatingSheet) links->links().showRatingSheet(context);
}

void openShareBonusSheet(QWidget* context, const Json& bonus) {
    const ScreenLinks* links = findScreenLinks(context);
    if (links && links->links().showShareBonusSheet) links->links().showShareBonusSheet(context, bonus);
}

}  // namespace qm
