/*
 * Shows the provider's notices as cards under a header that carries the page's actions. shown()
 * finds the provider and builds the fixed frame, and afterFirstFrame() starts the first load. From
 * then on the provider, the theme and a language change ask for a redraw through scheduleRedraw(),
 * and redraw() makes the header, the spinner or empty state, and the cards again from what the
 * provider holds. The actions do not touch the cards: they call the provider, whose changed signal
 * leads to the redraw. Tasks that wait test that the page still exists and is shown before they
 * use it.
 */
#include "app/community/notices_page.h"

#include "app/community/notice_compose_dialog.h"
#include "app/community/notice_time_text.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/active_theme.h"
#include "app/kit/brand_header.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/empty_state.h"
#include "app/kit/icon_button.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/row_list.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/router.h"
#include "platform/toolkit/ui/tooltip.h"

#include <QBoxLayout>
#include <QEvent>
#include <QTimer>

namespace qm {
namespace {

// The header's own actions stand out in the primary colour.
IconButtonStyle primaryAction() {
    IconButtonStyle style = IconButtonStyle::headerAction(22);
    style.glyph = role(&ColorScheme::primary);
    return style;
}

// In unscaled units; the spinner gets it above and below, through scaledSpacing().
constexpr int kLoadingGap = 80;

// The title with a short accent bar under it, and the subtitle.
QWidget* noticesHeader(const AppLocalizations& texts) {
    // The colours are read at this moment, so a theme switch reaches the header only because
    // redraw() builds a new one.
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("notices-header"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(6)));
    column->addWidget(plainLabel(texts.notice(), textFont(TextRole::display, QFont::Black), colors.onSurface, LabelOptions().singleLine()));
    auto* bar = new QWidget;
    bar->setFixedSize(int(scaledSpacing(36)), int(scaledSpacing(4)));
    // A plain QWidget paints its palette's Window colour only with auto-fill on; without it the
    // bar would not show.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colors.primary);
    bar->setPalette(palette);
    column->addWidget(bar);
    column->addWidget(plainLabel(texts.announcementsServiceUpdates(), textFont(TextRole::body), colors.onSurfaceVariant));
    return header;
}

QWidget* emptyState(const AppLocalizations& texts) {
    auto* box = new EmptyState({.icon = ui::Icon::material(u"notifications_none"), .title = texts.noNotices(), .line = texts.noticesEmptyHint()});
    box->setObjectName(QStringLiteral("notice-empty-state"));
    return box;
}

}  // namespace

// Only names the page: the content waits for shown(), which looks up the provider first.
NoticesPage::NoticesPage(QWidget* parent) : ui::Page(parent) { setObjectName(QStringLiteral("notices-page")); }

void NoticesPage::shown() {
    // Has to come before build(), which reads m_api to choose between the list and the unavailable
    // text. The QPointer turns null if the provider is destroyed, so later uses test it again.
    m_api = findApiProvider(this);
    build();
    if (m_api) connect(m_api, &ApiProvider::changed, this, &NoticesPage::scheduleRedraw);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &NoticesPage::scheduleRedraw);
}

void NoticesPage::afterFirstFrame() {
    // The first load shows no message when it fails.
    if (m_api) detach(loadNoticesPage(false), "notices first load");
}

void NoticesPage::changeEvent(QEvent* event) {
    ui::Page::changeEvent(event);
    // m_cards is null until build() has made the list, and stays null on the unavailable page,
    // where there is nothing to redraw.
    if (event->type() == QEvent::LanguageChange && m_cards) scheduleRedraw();
}

void NoticesPage::build() {
    updateResponsiveMetrics(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const AppLocalizations* texts = catalogueOf(this);
    // Without a provider or a catalogue the page is one centred line and the list members stay
    // null. redraw() relies on this: past its m_cards test it uses the catalogue without a check.
    if (!m_api || !texts) {
        auto* centre = new QWidget;
        auto* column = new QVBoxLayout(centre);
        column->addWidget(plainLabel(texts ? texts->serviceUnavailable() : QString(), textFont(TextRole::title), ActiveTheme::instance().colors().onSurface, LabelOptions().singleLine()),
                          0, Qt::AlignCenter);
        layout->addWidget(new BrandedPageBackground(centre));
        return;
    }
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The header stands here only over the spinner or the empty state; above cards it scrolls with them.
    m_top = new QVBoxLayout;
    m_top->setContentsMargins(scaledPaddingOnly(24, 0, 24, 0).toMargins());
    rows->addLayout(m_top);
    m_state = new QVBoxLayout;
    m_state->setContentsMargins(scaledPaddingOnly(24, 0, 24, 20).toMargins());
    // This area and the list below both have stretch 1. redraw() leaves one of them empty or
    // hidden, so the other gets the height.
    rows->addLayout(m_state, 1);
    // The model and the painter take callbacks instead of finished texts, so the catalogue is
    // looked up at each call and a language change needs no new model.
    m_cards = new ItemListModel<NoticeCardData>(&NoticeCardData::id,
                                                 [this](const NoticeCardData& card) { return noticeCardText(card, *catalogueOf(this)); }, this);
    m_list = new RowList(std::make_unique<NoticeCardPainter>(
        [this](const QModelIndex& index) -> const NoticeCardData& { return m_cards->at(index.row()); },
        [this] { return catalogueOf(this)->unread(); }));
    m_list->setObjectName(QStringLiteral("notice-list"));
    // Each card keeps its 12 below it: with 8 more the list ends 20 below the last card.
    m_list->setPadding(scaledPaddingOnly(24, 0, 24, 8));
    m_list->setModel(m_cards);
    // The whole card is one tap target, its "Unread" chip included.
    const auto openRow = [this](int row) {
        // The notice is found by id, not by row: redraws are deferred, so the provider's list may
        // already differ from the cards, and the same row could be another notice. If the id is
        // gone, the tap does nothing.
        const QString id = m_cards->at(row).id;
        for (const Notice& notice : m_api ? m_api->notices() : QList<Notice>()) {
            if (notice.id == id) return openNotice(notice);
        }
    };
    connect(m_list, &RowList::rowTapped, this, openRow);
    connect(m_list, &RowList::targetTapped, this, openRow);
    rows->addWidget(m_list, 1);
    // A reload the user pulled for reports its failure, unlike the first load.
    auto* pull = new PullToRefresh(column, [this] { return loadNoticesPage(true); }, QString::fromLatin1(BrandHeader::kLogoAsset));
    layout->addWidget(new BrandedPageBackground(pull));
    redraw();
}

void NoticesPage::scheduleRedraw() {
    // Coalesced, and never inside the card whose tap caused it.
    if (std::exchange(m_redrawPending, true)) return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before redraw(), so a request made while it runs queues another pass instead of
        // being lost.
        m_redrawPending = false;
        redraw();
    });
}

void NoticesPage::redraw() {
    if (!m_cards || !isStillShown()) return;
    for (QVBoxLayout* layout : {m_top, m_state}) {
        // takeAt() hands over the layout item, and deleting that does not delete the widget in it,
        // so both are deleted. A spacer or stretch has no widget, and deleting null does nothing.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    const AppLocalizations& texts = *catalogueOf(this);
    const QList<Notice> notices = m_api ? m_api->notices() : QList<Notice>();
    // Built anew at each redraw, so the unread count and the admin right that choose its buttons
    // are current.
    QWidget* header = headerRow();
    if (notices.isEmpty()) {
        m_list->setHeader(nullptr);
        m_top->addWidget(header);
    } else {
        m_list->setHeader(header);
    }
    const bool loading = m_api && m_api->isLoadingNotices();
    // The spinner is for a page without notices: during a reload with cards present, the cards
    // stay in view.
    if (loading && notices.isEmpty()) {
        m_state->addSpacing(int(scaledSpacing(kLoadingGap)));
        m_state->addWidget(new LoadingSpinner, 0, Qt::AlignHCenter);
        m_state->addSpacing(int(scaledSpacing(kLoadingGap)));
        m_state->addStretch(1);
    } else if (notices.isEmpty()) {
        m_state->addWidget(emptyState(texts));
        m_state->addStretch(1);
    }
    m_list->setVisible(!notices.isEmpty());
    std::vector<NoticeCardData> cards;
    cards.reserve(std::size_t(notices.size()));
    for (const Notice& notice : notices) cards.push_back(noticeCardData(notice, noticeTimeText(notice, this)));
    m_cards->setItems(std::move(cards));
}

QWidget* NoticesPage::headerRow() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, int(scaledSpacing(20)), 0, int(pageSidePadding()));
    row->setSpacing(int(scaledSpacing(12)));
    const AppLocalizations& texts = *catalogueOf(this);
    const qint64 unread = m_api ? m_api->unreadNoticeCount() : 0;
    const bool canPublish = m_api && m_api->isAdmin();
    auto* back = new IconButton(QStringLiteral("notice-back-button"), ui::Icon::material(u"arrow_back"), IconButtonStyle::headerBack(22),
                                [this] {
                                    if (auto* router = ui::Router::of(this)) router->pop();
                                });
    row->addWidget(back, 0, Qt::AlignTop);
    // The title block takes the spare width and pushes the action buttons to the far end; their
    // top alignment keeps them level with the title rather than centred on the whole block.
    row->addWidget(noticesHeader(texts), 1);
    if (canPublish) {
        auto* compose = new IconButton(QStringLiteral("notice-compose-button"), ui::Icon::material(u"add_alert"), primaryAction(),
                                       [this] { composeAndPublishNotice(); });
        compose->setTooltip(texts.newNotice());
        row->addWidget(compose, 0, Qt::AlignTop);
    }
    if (unread > 0) {
        auto* markAll = new IconButton(QStringLiteral("notice-mark-all-read"), ui::Icon::material(u"done_all"), primaryAction(),
                                       [this] { markAllNoticesReadAction(); });
        markAll->setTooltip(texts.markAllRead());
        row->addWidget(markAll, 0, Qt::AlignTop);
    }
    return header;
}

QCoro::Task<> NoticesPage::loadNoticesPage(bool showErrors) {
    QPointer guard(this);
    QPointer<ApiProvider> api = m_api;
    if (!api) co_return;
    const bool loaded = co_await api->loadNotices();
    // The page may be destroyed during the load, so guard is tested before the member call
    // isStillShown(). A successful load needs nothing more here, as the new notices are drawn
    // through the provider's signal.
    if (loaded || !showErrors || !guard || !isStillShown()) co_return;
    showErrorMessage(this, catalogueOf(this)->unableRefreshNotices());
}

// The list gives the tap its feedback.
void NoticesPage::openNotice(const Notice& notice) {
    // A notice already read needs no call, so a second tap on its card has no effect.
    if (notice.read || !m_api) return;
    // The provider's notification redraws the card as read; a failure changes nothing.
    detach(m_api->markNoticeRead(notice.id), "notice read");
}

// The provider answers a failure as false and redraws nothing then: no message, as for a refusal.
void NoticesPage::markAllNoticesReadAction() {
    if (m_api) detach(m_api->markAllNoticesRead(), "notices read all");
}

void NoticesPage::composeAndPublishNotice() { detach(composeTask(), "notice compose"); }

QCoro::Task<> NoticesPage::composeTask() {
    QPointer guard(this);
    const auto composed = co_await showNoticeComposeDialog(this);
    // A dialog closed without a result ends the task. The provider is tested after the wait, since
    // it can go away while the dialog is open.
    if (!composed || !guard || !isStillShown() || !m_api) co_return;
    QPointer<ApiProvider> api = m_api;
    // References into composed, which stays in the coroutine frame to the end, so they remain
    // valid while the publish is pending.
    const QString& title = composed->first;
    const QString& content = composed->second;
    auto pending = api->publishNotice(title, content);
    const bool published = co_await std::move(pending);
    // Publishing may outlast the page, and then its outcome is not shown.
    if (!guard || !isStillShown()) co_return;
    if (published) {
        showSuccessMessage(this, catalogueOf(this)->noticeSentToAll());
    } else {
        showErrorMessage(this, catalogueOf(this)->unableSendNotice());
    }
}

}  // namespace qm
