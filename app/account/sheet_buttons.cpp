#include "app/account/sheet_buttons.h"

#include "platform/toolkit/ui/modal_overlay.h"

#include <QPointer>

#include <memory>

namespace qm {

void closeOverlayOf(QWidget* view, const QVariant& result) {
    if (auto* overlay = view ? ui::ModalOverlay::of(view) : nullptr) overlay->close(result);
}

SheetActionButton* sheetButton(const QString& viewKey, SheetActionButton::Config config) {
    // The button does not exist yet when its action is made; the action learns it after.
    auto self = std::make_shared<QPointer<QWidget>>();
    config.onPressed = [self, action = std::move(config.onPressed)] {
        const QPointer<QWidget> button = *self;
        closeOverlayOf(button);
        if (action) action();
    };
    auto* button = new SheetActionButton(std::move(config));
    button->setObjectName(viewKey);
    *self = button;
    return button;
}

}  // namespace qm
