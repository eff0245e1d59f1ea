// The support page: its views, the ticket list and the new-ticket form.
#include "app/community/support_tickets_screen.h"

#include "app/community/new_ticket_form.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/text.h"
#include "app/community/support_error_texts.h"
#include "app/community/ticket_conversation_view.h"
#include "app/community/ticket_row.h"
#include "app/community/ticket_unread_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/friendly_error.h"
#include "app/service/model_json.h"
#include "app/service/settings_store.h"
#include "app/kit/active_theme.h"
#include "app/kit/branded_page_background.h"
#include "app/kit/tab_bar.h"
#include "app/kit/brand_header.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/kit_painting.h"
#include "app/kit/loading_spinner.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/row_list.h"
#include "app/kit/glue/tap_guard.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/curve.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/router.h"
#include "platform/toolkit/ui/tooltip.h"
#include "platform/toolkit/ui/transition_effect.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QTextDocument>

namespace qm {
namespace {

// Length of the fade-in that shown() runs over the whole page content.
constexpr Millis kFadeDuration{500};

ui::Icon solid(char32_t codePoint) { return ui::Icon::fromCodePoint(ui::IconFamily::faSolid, codePoint); }

// A centred column of an icon, a title, a hint and an action, for the empty and failed list.
QWidget* stateBox(const char* key, const ui::Icon& icon, const QString& title, const QString& hint, ui::Button* action) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    auto* box = new QWidget;
    box->setObjectName(QString::fromLatin1(key));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(int(scaledSpacing(12)));
    // The spare height is split 1 to 2 with the stretch below: of 300 spare pixels, 100 go above
    // and 200 below, which puts the block higher than the middle.
    column->addStretch(1);
    column->addWidget(new ui::IconView(icon, scaledIconSize(64), colors.onSurfaceVariant), 0, Qt::AlignHCenter);
    auto* heading = plainLabel(title, textFont(TextRole::titleLarge), colors.onSurface);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    // The failed list passes no hint, and then no empty label takes up a spacing step.
    if (!hint.isEmpty()) {
        auto* sub = plainLabel(hint, textFont(TextRole::body), colors.onSurfaceVariant);
        sub->setAlignment(Qt::AlignCenter);
        column->addWidget(sub);
    }
    column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

}  // namespace

// Only names the page. The widgets are made by buildView when the page is shown, so their pointers
// are null until then.
SupportTicketsScreen::SupportTicketsScreen(QWidget* parent) : ui::Page(parent) {
    setObjectName(QStringLiteral("support-tickets-screen"));
}

SupportTicketsScreen::~SupportTicketsScreen() = default;

// The page must be placed where a catalogue can be found; the assert checks this in debug builds
// only.
const AppLocalizations& SupportTicketsScreen::texts() const {
    const AppLocalizations* catalogue = catalogueOf(this);
    Q_ASSERT(catalogue);
    return *catalogue;
}

// The order matters: the fade needs the m_content that buildView makes, and loadTickets begins by
// redrawing the list, which needs the widgets and the model.
void SupportTicketsScreen::shown() {
    buildView();
    m_fade = new ui::AnimationController(kFadeDuration, this);
    ui::fadeTransition(m_content, m_fade, ui::Curve::easeInOut());
    m_fade->forward();
    loadTickets();
}

// Stops the refresh and, when a loaded list has not been cached yet, hands it to the store. Taking
// the flag here keeps a late paint from writing the same list again.
void SupportTicketsScreen::closed() {
    cancelTicketRefreshTimer();
    if (!std::exchange(m_cacheWritePending, false) || !m_cacheStore) return;
    // From the event loop, not inside the page's close: the app may be going down around the page.
    SettingsStore* store = m_cacheStore;
    // The store is the context object, so the call is dropped if the store is destroyed first. The
    // tickets are copied into the call because the page may be gone by the time it runs.
    QMetaObject::invokeMethod(
        store, [store, tickets = m_tickets] { detach(store->saveSupportTickets(tickets), "support tickets cache"); }, Qt::QueuedConnection);
}

// Waits for the list's first paint after a load and then has the tickets cached.
bool SupportTicketsScreen::eventFilter(QObject* watched, QEvent* event) {
    // Once the frame that shows the loaded list is done, not inside it: queued behind what
    // that frame posted (a timer armed here could fire within the same pass of timers).
    if (event->type() == QEvent::Paint && m_list && watched == m_list->viewport() && std::exchange(m_cacheWritePending, false)) {
        QMetaObject::invokeMethod(this, [this] { saveTickets(m_cacheStore); }, Qt::QueuedConnection);
    }
    return ui::Page::eventFilter(watched, event);
}

void SupportTicketsScreen::changeEvent(QEvent* event) {
    ui::Page::changeEvent(event);
    // A language change can arrive before the page is shown, when there is no header or list to
    // update yet.
    if (event->type() == QEvent::LanguageChange && m_content) {
        updateHeader();
        rebuildList();
    }
}

// Builds the whole page once: the header, the list view with its two tabs, and the conversation in
// the same column. The texts and states that change later are filled in by the three calls at the
// end.
void SupportTicketsScreen::buildView() {
    // Runs before any scaled size, spacing or padding is asked for below.
    updateResponsiveMetrics(this);
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(scaledSymmetricPadding(16, 12).toMargins());
    column->setSpacing(int(scaledSpacing(12)));

    auto* header = new QHBoxLayout;
    header->setSpacing(int(scaledSpacing(12)));
    m_back = new IconButton(QStringLiteral("support-back-button"), solid(61536), IconButtonStyle::headerBack(), [this] { onBack(); });
    header->addWidget(m_back);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(int(scaledSpacing(2)));
    // Both labels start without text or colour; updateHeader sets them, now and after each change
    // of theme, language or ticket.
    m_title = plainLabel({}, textFont(TextRole::pageTitle), {}, LabelOptions().singleLine());
    m_title->setObjectName(QStringLiteral("support-title"));
    m_subtitle = plainLabel({}, textFont(TextRole::small), {}, LabelOptions().singleLine());
    m_subtitle->setObjectName(QStringLiteral("support-subtitle"));
    // With the width ignored, a long subject cannot stretch the header. The layout decides the
    // width, and updateHeader shortens the text to fit it.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    IconButtonStyle refreshStyle = IconButtonStyle::headerAction();
    refreshStyle.glyph = role(&ColorScheme::primary);
    m_refresh = new IconButton(QStringLiteral("support-refresh-button"), solid(61473), std::move(refreshStyle),
                               [this] { onRefreshPressed(); });
    header->addWidget(m_refresh);
    column->addLayout(header);

    m_listView = new QWidget;
    auto* listColumn = new QVBoxLayout(m_listView);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    m_tabs = new TabBar(TabBarKind::underline, {texts().myTickets(), texts().newTicket()});
    m_tabs->setObjectName(QStringLiteral("support-tab-bar"));
    listColumn->addWidget(m_tabs);

    m_listPage = new QWidget;
    m_listPage->setObjectName(QStringLiteral("support-ticket-list"));
    auto* pageColumn = new QVBoxLayout(m_listPage);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    // The list page holds four alternatives: spinner, empty state, error state and the list
    // itself. rebuildList makes exactly one of them visible.
    m_listSpinner = new QWidget;
    m_listSpinner->setObjectName(QStringLiteral("support-list-spinner"));
    (new QVBoxLayout(m_listSpinner))->addWidget(new LoadingSpinner, 0, Qt::AlignCenter);
    pageColumn->addWidget(m_listSpinner, 1);
    auto* create = new ui::Button(ui::ButtonKind::filled, texts().newTicket());
    create->setObjectName(QStringLiteral("support-empty-new-ticket"));
    // Changing the tab is enough: the tab bar's currentChanged signal leads to showCurrentView,
    // which brings up the form.
    connect(create, &QAbstractButton::clicked, m_tabs, [this] { m_tabs->setCurrentIndex(1); });
    m_emptyState = stateBox("support-empty-state", solid(62864), texts().noTicketsYet(), texts().createTicketHint(), create);
    pageColumn->addWidget(m_emptyState, 1);
    auto* retry = new ui::Button(ui::ButtonKind::tonal, texts().retry());
    retry->setObjectName(QStringLiteral("support-retry"));
    connect(retry, &QAbstractButton::clicked, this, &SupportTicketsScreen::loadTickets);
    m_errorState = stateBox("support-error-state", ui::Icon::material(u"cloud_off"), texts().somethingWentWrong(), {}, retry);
    pageColumn->addWidget(m_errorState, 1);
    m_rows = new ItemListModel<TicketRowData>(&TicketRowData::id, [this](const TicketRowData& row) { return ticketRowText(row, texts()); },
                                               this);
    m_list = new RowList(std::make_unique<TicketRowPainter>([this](const QModelIndex& index) -> const TicketRowData& {
        return m_rows->at(index.row());
    }));
    m_list->setObjectName(QStringLiteral("ticket-list"));
    m_list->setPadding(scaledPaddingOnly(0, 12));
    m_list->setModel(m_rows);
    // A scroll area paints on its viewport, so the filter must sit there to see the paint that
    // eventFilter waits for.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &RowList::rowTapped, this, [this](int row) {
        // Rows are built in the order of m_tickets, so a row number is also the ticket's index.
        // The test covers a tap on a row the list no longer has: row 7 with 5 tickets does
        // nothing.
        if (row < int(m_tickets.size())) openTicket(m_tickets[std::size_t(row)]);
    });
    // Returns the task instead of calling loadTickets, which gives the pull control something
    // whose end it can wait for.
    m_pull = new PullToRefresh(m_list, [this] { return loadTicketsTask(); }, QString::fromLatin1(BrandHeader::kLogoAsset));
    pageColumn->addWidget(m_pull, 1);
    listColumn->addWidget(m_listPage, 1);

    m_formPage = new QScrollArea;
    m_form = new NewTicketForm(this);
    auto* formScroll = static_cast<QScrollArea*>(m_formPage);
    formScroll->setWidget(m_form);
    formScroll->setWidgetResizable(true);
    applyAppScrollBehavior(formScroll);
    // Must follow setWidget, which turns the background fill on; switched off again, the page's
    // own background shows behind the form.
    m_form->setAutoFillBackground(false);
    connect(m_form, &NewTicketForm::submitPressed, this, &SupportTicketsScreen::submitNewTicket);
    listColumn->addWidget(m_formPage, 1);
    connect(m_tabs, &TabBar::currentChanged, this, &SupportTicketsScreen::showCurrentView);
    column->addWidget(m_listView, 1);

    m_conversation = new TicketConversationView(this);
    connect(m_conversation, &TicketConversationView::sendRequested, this, &SupportTicketsScreen::sendTicketReply);
    column->addWidget(m_conversation, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BrandedPageBackground(m_content));
    // Colours are read when labels and rows are set up, so a new theme needs them set again. The
    // conversation is left out while it is loading, since m_messages may not be the open ticket's
    // yet.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        updateHeader();
        rebuildList();
        if (m_selectedTicket && !m_conversationLoading) showConversation();
    });
    // m_loading starts as true and there are no tickets yet, so this first pass shows the spinner.
    updateHeader();
    rebuildList();
    showCurrentView();
}

// An open ticket takes the place of the whole list view, tabs included. The chosen tab is kept
// underneath, so closing the ticket returns to it.
void SupportTicketsScreen::showCurrentView() {
    const bool open = m_selectedTicket.has_value();
    m_listView->setVisible(!open);
    m_conversation->setVisible(open);
    m_listPage->setVisible(m_tabs->currentIndex() == 0);
    m_formPage->setVisible(m_tabs->currentIndex() == 1);
}

// Sets every header text and colour afresh, so theme, language and ticket changes can all use the
// same call.
void SupportTicketsScreen::updateHeader() {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    setLabelColor(m_title, colors.onSurface);
    setLabelColor(m_subtitle, colors.onSurfaceVariant);
    m_refresh->setTooltip(texts().refresh());
    m_tabs->setLabels({texts().myTickets(), texts().newTicket()});
    if (!m_selectedTicket) {
        m_title->setText(texts().support());
        m_subtitle->hide();
        return;
    }
    m_title->setText(QStringLiteral("#") + ticketIdText(*m_selectedTicket));
    const QString subject = model::anyText(*m_selectedTicket, "subject");
    // At least 40 pixels are assumed, so a label not laid out yet still gets some text: a width of
    // 12 is shortened as if it were 40. The full subject stays in the tooltip.
    m_subtitle->setText(m_subtitle->fontMetrics().elidedText(subject, Qt::ElideRight, std::max(40, m_subtitle->width())));
    // Qt reads a tooltip that looks like markup as rich text; the subject is the user's own.
    m_subtitle->setToolTip(subject.isEmpty() ? QString() : Qt::convertFromPlainText(subject, Qt::WhiteSpaceNormal));
    m_subtitle->setVisible(!subject.isEmpty());
}

// Derives the visible state and the rows from m_tickets, m_loading and m_loadFailed. Call it after
// changing any of them. Before buildView has made the model it does nothing.
void SupportTicketsScreen::rebuildList() {
    if (!m_rows) return;
    const bool empty = m_tickets.empty();
    // Tickets already present win over the other states: a reload with 3 tickets shows neither the
    // spinner nor, if it fails, the error box.
    m_listSpinner->setVisible(m_loading && empty);
    m_errorState->setVisible(!m_loading && empty && m_loadFailed);
    m_emptyState->setVisible(!m_loading && empty && !m_loadFailed);
    m_pull->setVisible(!empty);
    // Read once per build of the list; an absent store marks nothing as seen.
    const SettingsStore* store = findSettingsStore(this);
    const TicketLastSeen lastSeen = store ? store->ticketLastSeen() : TicketLastSeen();
    const std::int64_t now = Clock::instance().nowUtcMs();
    std::vector<TicketRowData> rows;
    rows.reserve(m_tickets.size());
    // Keep the order of m_tickets: the tap handler uses the row number as the index into it.
    for (const Json& ticket : m_tickets) rows.push_back(ticketRowData(ticket, lastSeen, now, texts()));
    m_rows->setItems(std::move(rows));
}

// Works in two stages: the first press leaves the open ticket, the next one leaves the page.
void SupportTicketsScreen::onBack() {
    if (m_selectedTicket) {
        closeTicket();
        return;
    }
    if (auto* router = ui::Router::of(this)) router->pop();
}

// The ticket is reset before the redraws because updateHeader and showCurrentView read it. A
// refresh still on its way then finds no open ticket and changes nothing.
void SupportTicketsScreen::closeTicket() {
    cancelTicketRefreshTimer();
    m_selectedTicket.reset();
    m_messages.clear();
    // A draft belongs to its ticket: the next one opened starts empty.
    m_conversation->clearReply();
    updateHeader();
    // Not reloaded, but redrawn: the marks follow what was seen meanwhile.
    rebuildList();
    showCurrentView();
}

// Only a refresh of an open ticket with a spinner sets m_refreshing. Loading the list does not, so
// this test does not hold back a second list load.
void SupportTicketsScreen::onRefreshPressed() {
    if (m_refreshing) return;
    if (m_selectedTicket) {
        refreshOpenTicket(true);
    } else {
        loadTickets();
    }
}

void SupportTicketsScreen::setRefreshing(bool refreshing) {
    m_refreshing = refreshing;
    if (m_refresh) m_refresh->setBusy(refreshing);
}

// Hands the store the tickets as they are at this moment; without a store nothing is written.
void SupportTicketsScreen::saveTickets(SettingsStore* store) {
    if (store) detach(store->saveSupportTickets(m_tickets), "support tickets cache");
}

// Starts the load without waiting for it. Page opening, the retry button and the refresh button on
// the list all come through here.
void SupportTicketsScreen::loadTickets() { detach(loadTicketsTask(), "support tickets"); }

// Loads the list and redraws it before and after the wait. The guard tells after the wait whether
// the page still exists; nothing of it may be touched before that check.
QCoro::Task<> SupportTicketsScreen::loadTicketsTask() {
    QPointer guard(this);
    QPointer<ApiProvider> api = findApiProvider(this);
    QPointer<SettingsStore> store = findSettingsStore(this);
    if (!api) {
        // Without a provider no answer will come, so the spinner has to be ended here.
        m_loading = false;
        rebuildList();
        co_return;
    }
    m_loading = true;
    rebuildList();
    auto loading = api->loadSupportTickets();
    auto answer = co_await std::move(loading);
    if (!guard || !isStillShown()) co_return;
    m_loading = false;
    if (!answer) {
        // The tickets shown and the cached copy stay as they were.
        m_loadFailed = true;
        rebuildList();
        // With tickets on screen the error box stays hidden, so the failure needs a message; with
        // an empty list the box says it already.
        if (!m_tickets.empty()) showErrorMessage(this, answer.error().message);
        co_return;
    }
    m_loadFailed = false;
    // An answer that is not an array counts as no tickets, which keeps m_tickets usable as a list.
    m_tickets = answer->is_array() ? std::move(*answer) : Json::array();
    rebuildList();
    // Written after the frame that shows the list: writing a long list takes as long as showing it.
    m_cacheStore = store;
    // Taken by eventFilter at the list's next paint. An empty list is hidden and never painted, so
    // its write waits until closed().
    m_cacheWritePending = true;
}

// Checks the form in steps and starts the submission only when all pass. The tap guard comes
// first, so a press it turns down shows no message.
void SupportTicketsScreen::submitNewTicket() {
    if (!tapGuard(QStringLiteral("support_submit"), kSubmitGuard)) return;
    const QString subject = m_form->subject().trimmed();
    const QString content = m_form->message().trimmed();
    if (subject.isEmpty() || content.isEmpty()) {
        showErrorMessage(this, texts().fillRequiredFields());
        return;
    }
    // The length is that of the trimmed subject: "  help " counts 4 and is refused, "login" counts
    // 5 and passes.
    if (subject.size() < kSubjectMin) {
        showErrorMessage(this, texts().subjectTooShort(kSubjectMin));
        return;
    }
    QPointer<ApiProvider> api = findApiProvider(this);
    if (!api) {
        showErrorMessage(this, texts().notAuthenticated());
        return;
    }
    // Both are undone at the end of submitTask, whether the ticket was accepted or not.
    m_submittingTicket = true;
    m_form->setSubmitting(true);
    detach(submitTask(api, findSettingsStore(this), subject, content), "support submit");
}

QCoro::Task<> SupportTicketsScreen::submitTask(QPointer<ApiProvider> api, QPointer<SettingsStore> store, QString subject,
                                               QString content) {
    QPointer guard(this);
    std::optional<QString> failure;
    std::optional<Json> created;
    // The outcome has two layers: an empty one means the time limit ran out, and a filled one
    // holds either the service's error or its answer.
    auto limited = waitAtMost(api->submitTicket(subject, content), kSubmitLimit);
    const auto outcome = co_await std::move(limited);
    if (!outcome) {
        failure = ApiProvider::kTimedOut;
    } else if (!*outcome) {
        failure = friendlyErrorMessage(outcome->error());
    } else {
        created = **outcome;
    }
    // The page may have closed meanwhile: it shows and changes nothing then.
    if (!guard || !isStillShown()) co_return;
    if (failure) {
        onTicketSubmitError(*failure);
    } else {
        showSuccessMessage(this, texts().supportRequestSubmitted());
        // Only an object can serve as a ticket in the list. With any other answer the form keeps
        // its text and its tab.
        if (created && created->is_object()) {
            m_form->clear();
            // The new ticket goes to the front and so becomes row 0. It is in m_tickets before the
            // cache is written and the rows are built, so both include it.
            m_tickets.insert(m_tickets.begin(), *created);
            saveTickets(store);
            rebuildList();
            m_tabs->setCurrentIndex(0);
        }
    }
    m_submittingTicket = false;
    // After a failure the form still holds the subject and message, ready to be sent again.
    m_form->setSubmitting(false);
}

void SupportTicketsScreen::onTicketSubmitError(const QString& text) { showErrorMessage(this, ticketSubmitErrorMessage(text, texts())); }

}  // namespace qm
