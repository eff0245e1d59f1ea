#include "app/community/notice_popup_dialog.h"

#include "app/community/notice_time_text.h"
#include "app/kit/text.h"
#include "app/kit/icon_button.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/divider.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/tooltip.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace qm {
namespace {

constexpr int kPadding = 24;

QWidget* noticeItem(const Notice& notice, const QWidget* context, const ColorScheme& colors) {
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("notice-popup-item-") + notice.id);
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    column->addWidget(plainLabel(notice.title, fixedTextFont(TextRole::title, QFont::Black), colors.onSurface));
    auto* content = plainLabel(notice.content, fixedTextFont(TextRole::body), colors.onSurface);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(content);
    column->addWidget(plainLabel(noticeTimeText(notice, context), fixedTextFont(TextRole::small), ui::withOpacity(colors.onSurfaceVariant, 0.7)));
    return item;
}

}  // namespace

NoticePopupDialog::NoticePopupDialog(QList<Notice> notices, std::function<void()> onViewAll, int moreCount, QWidget* parent)
    : QWidget(parent), m_onViewAll(std::move(onViewAll)) {
    setObjectName(QStringLiteral("notice-popup-dialog"));
    const AppLocalizations* texts = catalogueOf(parent);
    auto text = [texts](QString (AppLocalizations::*key)() const) { return texts ? (texts->*key)() : QString(); };
    const ColorScheme& colors = ActiveTheme::instance().colors();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding - 4, kPadding, kPadding - 8);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ui::IconView(ui::Icon::material(u"campaign"), 24, colors.primary));
    header->addWidget(plainLabel(text(&AppLocalizations::notice), fixedTextFont(TextRole::headline, QFont::Black), colors.onSurface, LabelOptions().singleLine()), 1);
    auto* closeIcon = new IconButton(QStringLiteral("notice-popup-close-icon"), ui::Icon::material(u"close"), IconButtonStyle::compact(22, 36),
                                     [this] { dismiss(); });
    closeIcon->setTooltip(text(&AppLocalizations::close));
    header->addWidget(closeIcon);
    column->addLayout(header);
    column->addWidget(new ui::Divider);

    auto* list = new QWidget;
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);
    for (qsizetype i = 0; i < notices.size(); ++i) {
        if (i > 0) items->addWidget(new ui::Divider);
        items->addWidget(noticeItem(notices[i], parent, colors));
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("notice-popup-list"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    if (moreCount > 0) {
        auto* more = plainLabel(texts ? texts->moreUnreadInbox(moreCount) : QString(), fixedTextFont(TextRole::label, QFont::DemiBold), colors.primary);
        more->setObjectName(QStringLiteral("notice-popup-more-unread"));
        column->addWidget(more);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* viewAll = new ui::Button(ui::ButtonKind::text, text(&AppLocalizations::viewAll));
    viewAll->setObjectName(QStringLiteral("notice-popup-view-all"));
    connect(viewAll, &QAbstractButton::clicked, this, [this] {
        tapHaptic();
        const auto onViewAll = m_onViewAll;
        dismiss();
        if (onViewAll) onViewAll();
    });
    buttons->addWidget(viewAll);
    auto* closeButton = new ui::Button(ui::ButtonKind::filled, text(&AppLocalizations::close));
    closeButton->setObjectName(QStringLiteral("notice-popup-close-button"));
    connect(closeButton, &QAbstractButton::clicked, this, &NoticePopupDialog::dismiss);
    buttons->addWidget(closeButton);
    column->addLayout(buttons);
}

QSize NoticePopupDialog::sizeHint() const {
    const auto* scroll = findChild<QScrollArea*>(QStringLiteral("notice-popup-list"));
    const int innerWidth = kMaxWidth - 2 * kPadding;
    const QWidget* list = scroll->widget();
    const int listHeight = list->hasHeightForWidth() ? list->heightForWidth(innerWidth) : list->sizeHint().height();
    const int natural = layout()->sizeHint().height() - scroll->sizeHint().height() + listHeight;
    const double screenHeight = ui::mediaDataOf(this).size.height();
    const int cap = screenHeight > 0 ? int(screenHeight * kMaxHeightShare) : natural;
    return QSize(kMaxWidth, std::min(natural, cap));
}

void NoticePopupDialog::dismiss() {
    if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close();
}

}  // namespace qm
