/*
 * Builds a two-button question in a DialogBody and ties a small controller object to it. open()
 * creates both, connects the confirm signal to the caller's function and then shows the body as a
 * modal dialog. Cancel closes the body directly, while confirm only emits, so the caller's
 * function gets the dialog and may call close() on it.
 */
#include "app/account/confirm_dialog.h"

#include "app/kit/dialog_body.h"
#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/sheet_buttons.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/palettes.h"
#include "common/async.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/modal_dialog.h"

namespace qm {
namespace {

// The warning red of sign-out, a little softened.
const QColor kDanger = palette::color(palette::danger);

}  // namespace

ConfirmDialog::ConfirmDialog(const QString& keyPrefix, ui::Icon icon, Texts texts) : m_body(new DialogBody) {
    // As a child of the body this object is deleted together with it, so nothing else has to
    // delete it.
    setParent(m_body);
    m_body->setObjectName(keyPrefix + QStringLiteral("-dialog"));
    m_body->setIcon(new ui::IconView(icon, scaledIconSize(24), kDanger));
    m_body->setTitle(texts.title);
    m_body->setText(texts.message)->setObjectName(keyPrefix + QStringLiteral("-message"));
    auto* cancel = new ui::Button(ui::ButtonKind::text, texts.cancel);
    cancel->setObjectName(keyPrefix + QStringLiteral("-cancel"));
    connect(cancel, &ui::Button::clicked, this, &ConfirmDialog::close);
    m_body->addAction(cancel);
    auto* confirm = new ui::Button(ui::ButtonKind::filled, texts.confirm);
    confirm->setObjectName(keyPrefix + QStringLiteral("-confirm"));
    // This is a copy; the new colours take effect only when it is set again below.
    ui::ButtonStyle style = confirm->buttonStyle();
    style.background = kDanger;
    style.foreground = Qt::white;
    confirm->setButtonStyle(style);
    connect(confirm, &ui::Button::clicked, this, &ConfirmDialog::confirmed);
    m_body->addAction(confirm);
}

void ConfirmDialog::close() { m_body->closeDialog(); }

ConfirmDialog* ConfirmDialog::open(QWidget* context, const QString& keyPrefix, ui::Icon icon, Texts texts,
                                   std::function<void(ConfirmDialog*)> onConfirm) {
    auto* dialog = new ConfirmDialog(keyPrefix, icon, std::move(texts));
    // onConfirm must hold a function, as calling an empty std::function throws.
    connect(dialog, &ConfirmDialog::confirmed, dialog, [dialog, onConfirm = std::move(onConfirm)] { onConfirm(dialog); });
    // Not waited for: open() returns while the question may still be on screen.
    detach(ui::showModalDialog(context, dialog->body()), "confirmDialog");
    return dialog;
}

}  // namespace qm
