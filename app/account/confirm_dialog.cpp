#include "app/account/confirm_dialog.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/sheet_buttons.h"
#include "app/kit/responsive_metrics.h"
#include "common/async.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/modal_dialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr int kMaxWidth = 360;
// The warning red of sign-out, a little softened.
const QColor kDanger = QColor::fromRgba(0xCCF44336);

}  // namespace

ConfirmDialog::ConfirmDialog(const QString& keyPrefix, ui::Icon icon, Texts texts, QWidget* parent) : QWidget(parent) {
    setObjectName(keyPrefix + QStringLiteral("-dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    titleRow->addWidget(new ui::IconView(icon, 24, kDanger));
    titleRow->addWidget(new Text(texts.title, accountFont(18, QFont::Bold), Text::onSurface()), 1);
    column->addLayout(titleRow);
    auto* message = new Text(texts.message, accountFont(14), Text::onSurface(0.8));
    message->setWordWrap(true);
    message->setObjectName(keyPrefix + QStringLiteral("-message"));
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new ui::Button(ui::ButtonKind::text, texts.cancel);
    cancel->setObjectName(keyPrefix + QStringLiteral("-cancel"));
    connect(cancel, &ui::Button::clicked, this, &ConfirmDialog::close);
    buttons->addWidget(cancel);
    auto* confirm = new ui::Button(ui::ButtonKind::filled, texts.confirm);
    confirm->setObjectName(keyPrefix + QStringLiteral("-confirm"));
    ui::ButtonStyle style = confirm->buttonStyle();
    style.background = kDanger;
    style.foreground = Qt::white;
    confirm->setButtonStyle(style);
    connect(confirm, &ui::Button::clicked, this, &ConfirmDialog::confirmed);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
}

QSize ConfirmDialog::sizeHint() const { return QSize(kMaxWidth, QWidget::sizeHint().height()); }

void ConfirmDialog::close() { closeOverlayOf(this); }

ConfirmDialog* ConfirmDialog::open(QWidget* context, const QString& keyPrefix, ui::Icon icon, Texts texts,
                                   std::function<void(ConfirmDialog*)> onConfirm) {
    auto* dialog = new ConfirmDialog(keyPrefix, icon, std::move(texts), context);
    connect(dialog, &ConfirmDialog::confirmed, dialog, [dialog, onConfirm = std::move(onConfirm)] { onConfirm(dialog); });
    detach(ui::showModalDialog(context, dialog), "confirmDialog");
    return dialog;
}

}  // namespace qm
