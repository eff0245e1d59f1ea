/*
 * Builds the two-button notice and awaits its answer. Each button closes the dialog with a bool,
 * which arrives in showGuestAccountDialog as a QVariant and leaves it as an optional.
 */
#include "app/commerce/guest_account_dialog.h"

#include "app/kit/dialog_body.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/modal_dialog.h"

namespace qm {

DialogBody* guestAccountDialog(QWidget* context) {
    auto* dialog = new DialogBody;
    dialog->setObjectName(QStringLiteral("guest-account-dialog"));
    const AppLocalizations* texts = catalogueOf(context);
    // Without a catalogue the dialog comes back with no title, text or buttons, but it is never
    // null.
    if (!texts) return dialog;
    dialog->setTitle(texts->guestAccountNotice());
    dialog->setText(texts->guestDataWarning() + QStringLiteral("\n\n") + texts->linkAccountBeforePay())
        ->setObjectName(QStringLiteral("guest-account-content"));
    auto* cancel = new ui::Button(ui::ButtonKind::text, texts->cancel());
    cancel->setObjectName(QStringLiteral("guest-account-cancel"));
    // The dialog is the connection's context object, so the lambda cannot run after the dialog is
    // destroyed.
    QObject::connect(cancel, &ui::Button::clicked, dialog, [dialog] { dialog->closeDialog(false); });
    dialog->addAction(cancel);
    auto* create = new ui::Button(ui::ButtonKind::filled, texts->createAccountNow());
    create->setObjectName(QStringLiteral("guest-account-create"));
    QObject::connect(create, &ui::Button::clicked, dialog, [dialog] { dialog->closeDialog(true); });
    dialog->addAction(create);
    return dialog;
}

QCoro::Task<std::optional<bool>> showGuestAccountDialog(QWidget* context) {
    auto showing = ui::showModalDialog(context, guestAccountDialog(context));
    const QVariant answer = co_await std::move(showing);
    // An invalid QVariant would convert to false and look like Cancel; this test keeps a dismissal
    // apart from a refusal.
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toBool();
}

}  // namespace qm
