/*
 * Builds the content of the new-notice pop-up: a divider, the notices with dividers between them,
 * an optional line for the unread rest, and two action buttons. The caller gets the filled dialog
 * back and has to open it itself. The header icon and both buttons close it through closeDialog(),
 * and "View all" then also runs the callback it was given. Texts come from the catalogue found
 * from the context widget and are left empty when there is none.
 */
#include "app/community/notice_popup_dialog.h"

#include "app/community/notice_time_text.h"
#include "app/kit/active_theme.h"
#include "app/kit/dialog_body.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text.h"
#include "app/kit/type_scale.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/tooltip.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace qm {
namespace {

// Stacks title, content and time in one column; the layout makes the item their parent, so they
// are destroyed with it. The notice id in the object name tells the items of one list apart.
QWidget* noticeItem(const Notice& notice, const QWidget* context) {
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("notice-popup-item-") + notice.id);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(scaledSymmetricPadding(0, 8).toMargins());
    column->setSpacing(int(scaledSpacing(6)));
    auto* title = new Text(notice.title, textFont(TextRole::title, QFont::Black), Text::onSurface());
    title->setWordWrap(true);
    column->addWidget(title);
    auto* content = new Text(notice.content, TextRole::body, Text::onSurface());
    content->setWordWrap(true);
    // Lets the reader select the content with the mouse, to copy a part of it.
    content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(content);
    auto* time = new Text(noticeTimeText(notice, context), TextRole::small, Text::muted());
    time->setWordWrap(true);
    column->addWidget(time);
    return item;
}

}  // namespace

DialogBody* noticePopupDialog(const QList<Notice>& notices, std::function<void()> onViewAll, int moreCount, QWidget* context) {
    const AppLocalizations* texts = catalogueOf(context);
    // Takes a pointer to a catalogue method, so the null check stands in one place for the texts
    // without arguments. moreUnreadInbox() needs a number and repeats the check below.
    auto text = [texts](QString (AppLocalizations::*key)() const) { return texts ? (texts->*key)() : QString(); };
    DialogBodyStyle style = DialogBodyStyle::standard();
    style.width = scaledSpacing(480);
    style.maxHeightShare = 0.75;
    style.titleRole = TextRole::headline;
    auto* dialog = new DialogBody(style);
    dialog->setObjectName(QStringLiteral("notice-popup-dialog"));
    dialog->scrollArea()->setObjectName(QStringLiteral("notice-popup-list"));
    dialog->setIcon(new ui::IconView(ui::Icon::material(u"campaign"), scaledIconSize(24), ActiveTheme::instance().colors().primary));
    dialog->setTitle(text(&AppLocalizations::notice));
    auto* closeIcon = new IconButton(QStringLiteral("notice-popup-close-icon"), ui::Icon::material(u"close"), IconButtonStyle::compact(22, 36),
                                     [dialog] { dialog->closeDialog(); });
    closeIcon->setTooltip(text(&AppLocalizations::close));
    dialog->setHeaderAction(closeIcon);

    dialog->addContent(new ui::Divider);
    for (qsizetype i = 0; i < notices.size(); ++i) {
        // Three notices get two dividers between them, besides the one above the first.
        if (i > 0) dialog->addContent(new ui::Divider);
        dialog->addContent(noticeItem(notices[i], context));
    }
    if (moreCount > 0) {
        auto* more = new Text(texts ? texts->moreUnreadInbox(moreCount) : QString(), textFont(TextRole::label, QFont::DemiBold), Text::primary());
        more->setObjectName(QStringLiteral("notice-popup-more-unread"));
        more->setWordWrap(true);
        dialog->addContent(more);
    }

    auto* viewAll = new ui::Button(ui::ButtonKind::text, text(&AppLocalizations::viewAll));
    viewAll->setObjectName(QStringLiteral("notice-popup-view-all"));
    // The dialog is the context object, so Qt drops the connection when it is destroyed. The
    // callback is moved into the slot, which owns it from then on.
    QObject::connect(viewAll, &QAbstractButton::clicked, dialog, [dialog, onViewAll = std::move(onViewAll)] {
        tapHaptic();
        // Closing may free the dialog with this slot: the action is copied first.
        const auto then = onViewAll;
        dialog->closeDialog();
        // An empty callback is allowed: the button then just closes the dialog.
        if (then) then();
    });
    dialog->addAction(viewAll);
    auto* closeButton = new ui::Button(ui::ButtonKind::filled, text(&AppLocalizations::close));
    closeButton->setObjectName(QStringLiteral("notice-popup-close-button"));
    QObject::connect(closeButton, &QAbstractButton::clicked, dialog, [dialog] { dialog->closeDialog(); });
    dialog->addAction(closeButton);
    return dialog;
}

}  // namespace qm
