#include "app/account/sheet_buttons.h"

#include "platform/toolkit/ui/modal_overlay.h"

#include <QPointer>

#include <memory>

namespace qm {

void closeOverlayOf(QWidget* view, const QVariant& result) {
    if (auto* overlay = view ? ui::ModalOverlay::of(view) : nullptr) overlay->close(result);
}

Button* sheetButton(const QString& viewKey, SheetAction action) {
    // The button does not exist yet when its action is made; the action learns it after.
    auto self = std::make_shared<QPointer<QWidget>>();
    action.onPressed = [self, run = std::move(action.onPressed)] {
        const QPointer<QWidget> button = *self;
        closeOverlayOf(button);
        if (run) run();
    };
    auto* button = sheetActionButton(std::move(action));
    button->setObjectName(viewKey);
    *self = button;
    return button;
}

}  // namespace qm
