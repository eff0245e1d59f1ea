#include "app/kit/app_bottom_sheet.h"

#include "app/kit/button.h"
#include "app/kit/sheet_body.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_sheet.h"
#include "platform/toolkit/ui/overlay_host.h"

namespace qm {

void keepShareOfWindow(QWidget* sheet, QWidget* context, double share) {
    sheet->setFixedHeight(int(ui::mediaDataOf(context).size.height() * share));
    if (auto* host = ui::OverlayHost::of(context)) {
        QObject::connect(host, &ui::OverlayHost::rootResized, sheet,
                         [sheet, share](QSize size) { sheet->setFixedHeight(int(size.height() * share)); });
    }
}

QCoro::Task<QVariant> showAppBottomSheet(QWidget* context, const QString& title, ui::Icon icon, QWidget* content,
                                         Button* action, std::optional<QColor> accentColor) {
    auto* body = new SheetBody(title, icon, content, action, accentColor);
    keepShareOfWindow(body, context, SheetBody::heightFor(1));
    // The body draws its own surface, corners and handle, so the sheet that carries it
    // draws none and is as tall as the body asks.
    co_return co_await ui::showModalSheet(
        context, body, {.showDragHandle = false, .background = QColor(Qt::transparent), .maxHeightFraction = 1});
}

}  // namespace qm
