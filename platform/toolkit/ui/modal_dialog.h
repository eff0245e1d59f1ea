#pragma once

#include "platform/toolkit/ui/dialog_style.h"
#include "platform/toolkit/ui/modal_overlay.h"

namespace qm::ui {

struct DialogOptions {
    bool barrierDismissible = true;
    // Runs once however the dialog closes (button, barrier tap, Escape, its root going).
    std::function<void(const QVariant&)> onClose;
};

// A modal dialog centred over the root, fading in and out.
class ModalDialog : public ModalOverlay {
    Q_OBJECT
public:
    // Null when `context` has no overlay host above it.
    static ModalDialog* open(QWidget* context, QWidget* content, DialogOptions options = {});

    QRect panelRect() const override;

protected:
    void layoutPanel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    ModalDialog(OverlayHost* host, QWidget* content, DialogOptions options);
    DialogStyle m_style;
};

// Opens a dialog and completes with the value it closes with (an invalid QVariant when dismissed).
QCoro::Task<QVariant> showModalDialog(QWidget* context, QWidget* content, DialogOptions options = {});

}  // namespace qm::ui
