#include "app/commerce/guest_account_dialog.h"

#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/kit_painting.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/modal_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qm {

GuestAccountDialog::GuestAccountDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("guest-account-dialog"));
    const AppLocalizations* texts = catalogueOf(parent);
    if (!texts) return;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(14);
    auto* title = new Text(texts->guestAccountNotice(), fixedTextFont(TextRole::titleLarge), Text::onSurface());
    title->setWordWrap(true);
    column->addWidget(title);
    auto* content = new Text(texts->guestDataWarning() + QStringLiteral("\n\n") + texts->linkAccountBeforePay(),
                                    fixedTextFont(TextRole::body), Text::onSurface());
    content->setObjectName(QStringLiteral("guest-account-content"));
    content->setWordWrap(true);
    column->addWidget(content);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new ui::Button(ui::ButtonKind::text, texts->cancel());
    cancel->setObjectName(QStringLiteral("guest-account-cancel"));
    connect(cancel, &ui::Button::clicked, this, [this] {
        if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close(false);
    });
    actions->addWidget(cancel);
    auto* create = new ui::Button(ui::ButtonKind::filled, texts->createAccountNow());
    create->setObjectName(QStringLiteral("guest-account-create"));
    connect(create, &ui::Button::clicked, this, [this] {
        if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close(true);
    });
    actions->addWidget(create);
    column->addLayout(actions);
}

QSize GuestAccountDialog::sizeHint() const {
    const int height = heightForWidth(kMaxWidth);
    return QSize(kMaxWidth, height > 0 ? height : QWidget::sizeHint().height());
}

QCoro::Task<std::optional<bool>> showGuestAccountDialog(QWidget* context) {
    auto* dialog = new GuestAccountDialog(context);
    const QVariant answer = co_await ui::showModalDialog(context, dialog);
    if (!answer.isValid()) co_return std::nullopt;
    co_return answer.toBool();
}

}  // namespace qm
