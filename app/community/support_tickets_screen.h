/*
 * Keeps a support page's tickets, its open conversation and its progress flags in one widget, and
 * runs the service calls as coroutines on it. The ticket array is the shared centre: loading,
 * submitting, replying and refreshing change it, while the rows and the cached copy are made from
 * it. Each task checks after its wait that the page still exists and is shown before touching
 * these members. The widgets are built when the page is shown, and closing it stops the refresh
 * timer and passes on a cache write still due.
 */
#pragma once

#include "app/kit/item_list_model.h"
#include "app/community/ticket_row.h"
#include "common/clock.h"
#include "common/json.h"
#include "platform/toolkit/ui/page.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <optional>

class QLabel;

namespace qm {

class ApiProvider;
class AppLocalizations;
class NewTicketForm;
class PullToRefresh;
class IconButton;
class RowList;
class SettingsStore;
class TicketConversationView;
class TabBar;
namespace ui { class AnimationController; }

// The support page ("/support"): the user's tickets with their unread marks, the form for a
// new ticket, and in place of both the conversation of the ticket opened, refreshed every
// 10 s while it is open. The ticket list is also kept as the settings store's cached copy.
class SupportTicketsScreen : public ui::Page {
    Q_OBJECT
public:
    static constexpr Millis kRefreshInterval{10'000};
    // The longest wait for the answer to a new ticket; after it the submission counts as failed.
    static constexpr Millis kSubmitLimit{30'000};
    static constexpr Millis kSubmitGuard{1'000};
    static constexpr int kSubjectMin = 5;

    explicit SupportTicketsScreen(QWidget* parent = nullptr);
    ~SupportTicketsScreen() override;

    const Json& tickets() const { return m_tickets; }
    bool isLoading() const { return m_loading; }
    const std::optional<Json>& selectedTicket() const { return m_selectedTicket; }
    const QList<Json>& messages() const { return m_messages; }
    bool isSendingReply() const { return m_sendingReply; }
    bool isRefreshTimerActive() const { return m_refreshTimer.isActive(); }

    // The operations behind the controls, as the page runs them.
    void loadTickets();
    void submitNewTicket();
    void openTicket(const Json& ticket);
    void refreshOpenTicket(bool showSpinner = false);
    void sendTicketReply();

protected:
    void shown() override;
    void closed() override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> loadTicketsTask();
    // The tasks take their arguments by value because they outlive the call that starts them.
    QCoro::Task<> submitTask(QPointer<ApiProvider> api, QPointer<SettingsStore> store, QString subject, QString content);
    QCoro::Task<> refreshTask(bool showSpinner, QPointer<ApiProvider> api, QPointer<SettingsStore> store);
    QCoro::Task<> replyTask(QPointer<ApiProvider> api, QPointer<SettingsStore> store, Json ticket, QString text);
    void onTicketSubmitError(const QString& text);
    void mergeTicketConversation(const Json& ticket);
    void startTicketRefreshTimer();
    void cancelTicketRefreshTimer();
    void recordTicketSeen(const Json& ticket);
    void saveTickets(SettingsStore* store);
    void closeTicket();
    void onBack();
    void onRefreshPressed();

    void buildView();
    void showCurrentView();
    void rebuildList();
    void updateHeader();
    void showConversation();
    void setRefreshing(bool refreshing);
    void setSendingReply(bool sending);
    const AppLocalizations& texts() const;

    // In the order of the rows; a ticket created here is put first.
    Json m_tickets = Json::array();
    // True from the start, so the first build shows the spinner and not the empty state.
    bool m_loading = true;
    bool m_loadFailed = false;
    // A copy, not a reference into m_tickets, which may be replaced while the ticket is open. An
    // engaged value also means the conversation is the visible view.
    std::optional<Json> m_selectedTicket;
    // The messages of m_selectedTicket, and what a refresh is compared against.
    QList<Json> m_messages;
    bool m_conversationLoading = false;
    bool m_refreshing = false;
    bool m_sendingReply = false;
    bool m_submittingTicket = false;
    Timer m_refreshTimer;
    // Set by a successful load and cleared by the list's next paint or by closed(), whichever
    // comes first.
    bool m_cacheWritePending = false;
    QPointer<SettingsStore> m_cacheStore;

    // Null until buildView has run.
    QWidget* m_content = nullptr;
    IconButton* m_back = nullptr;
    IconButton* m_refresh = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_listView = nullptr;
    TabBar* m_tabs = nullptr;
    QWidget* m_listPage = nullptr;
    QWidget* m_listSpinner = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_errorState = nullptr;
    PullToRefresh* m_pull = nullptr;
    ItemListModel<TicketRowData>* m_rows = nullptr;
    RowList* m_list = nullptr;
    QWidget* m_formPage = nullptr;
    NewTicketForm* m_form = nullptr;
    TicketConversationView* m_conversation = nullptr;
    ui::AnimationController* m_fade = nullptr;
};

}  // namespace qm
