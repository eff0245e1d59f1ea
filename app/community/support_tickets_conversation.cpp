// The support page's open ticket: its conversation, the 10 s refresh, the reply and the
// time it was last seen.
#include "app/community/support_tickets_screen.h"

#include "app/community/support_error_texts.h"
#include "app/community/ticket_conversation.h"
#include "app/community/ticket_conversation_view.h"
#include "app/community/ticket_unread_rules.h"
#include "app/l10n/app_localizations.h"
#include "app/service/api_provider.h"
#include "app/service/model_json.h"
#include "app/service/settings_store.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/glue/tlx_messenger.h"
#include "common/async.h"
#include "common/iso_time.h"
#include "common/log.h"

namespace qm {
namespace {

// The first logger traces how a ticket's record was read, the second reports failed refreshes.
const Logger kDebugLog(QStringLiteral("[SUPPORT DEBUG] "));
const Logger kLog(QStringLiteral("[Support] "));

// The reply's answer: a plain yes, or a map whose "success" is true.
bool replySucceeded(const Json& answer) {
    if (answer.is_boolean()) return answer.get<bool>();
    if (!answer.is_object()) return false;
    const auto success = answer.find("success");
    return success != answer.end() && success->is_boolean() && success->get<bool>();
}

// A plain false carries no text, so a reply refused that way ends in the general message.
std::optional<QString> replyError(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    return model::optionalAnyText(answer, "error");
}

}  // namespace

// Shows the ticket in two steps: the header and a loading view first, then the conversation built
// from the record passed in. The read at the end brings it up to date with the service.
void SupportTicketsScreen::openTicket(const Json& ticket) {
    m_selectedTicket = ticket;
    // While this is set, a theme change does not redraw the conversation, because m_messages may
    // still hold those of the ticket opened before.
    m_conversationLoading = true;
    m_conversation->showLoading();
    updateHeader();
    showCurrentView();

    const TicketConversation conversation = buildTicketConversation(ticket);
    switch (conversation.source) {
    case TicketConversation::Source::text:
        // A parse error is only logged; whatever messages were built are shown all the same.
        if (conversation.parseError) {
            kDebugLog.debug(QStringLiteral("parse error: ") + *conversation.parseError);
        } else {
            kDebugLog.debug(QStringLiteral("parsed from string, count: %1").arg(conversation.responseCount));
        }
        break;
    case TicketConversation::Source::list:
        kDebugLog.debug(QStringLiteral("is List, count: %1").arg(conversation.responseCount));
        break;
    case TicketConversation::Source::none: break;
    }
    kDebugLog.debug(QStringLiteral("total messages: %1").arg(conversation.messages.size()));
    if (!isStillShown()) return;
    m_messages = conversation.messages;
    m_conversationLoading = false;
    showConversation();
    recordTicketSeen(ticket);
    startTicketRefreshTimer();
    m_conversation->scrollToEnd();
    // The row's record is the list's copy, as old as the last load: replies and a status
    // the service gave since then come with this read, not only with the first tick.
    refreshOpenTicket(false);
}

void SupportTicketsScreen::showConversation() {
    if (!m_selectedTicket) return;
    m_conversation->showConversation(*m_selectedTicket, m_messages, texts(), Clock::instance().nowUtcMs());
}

// Marks the ticket as seen up to its latest staff reply, or up to now when it has none. Without an
// id or a store nothing is recorded.
void SupportTicketsScreen::recordTicketSeen(const Json& ticket) {
    const QString id = ticketIdText(ticket);
    SettingsStore* store = findSettingsStore(this);
    if (id.isEmpty() || !store) return;
    const std::int64_t seen = latestStaffReplyTime(ticket).value_or(Clock::instance().nowUtcMs());
    detach(store->markTicketSeen(id, formatIsoUtc(seen)), "support ticket seen");
}

// Opening a ticket starts the interval anew, so the first tick comes a full 10 s after the read
// that openTicket makes itself.
void SupportTicketsScreen::startTicketRefreshTimer() {
    cancelTicketRefreshTimer();
    m_refreshTimer = Clock::instance().repeating(kRefreshInterval, [this] { refreshOpenTicket(false); });
}

void SupportTicketsScreen::cancelTicketRefreshTimer() { m_refreshTimer.cancel(); }

// Called by the timer and by openTicket without a spinner, and by the refresh button with one. The
// provider and the store are looked up before the task starts and handed over as QPointers, which
// turn null if either is destroyed while the answer is awaited.
void SupportTicketsScreen::refreshOpenTicket(bool showSpinner) {
    if (!m_selectedTicket || !isStillShown()) return;
    QPointer<ApiProvider> api = findApiProvider(this);
    if (!api) return;
    detach(refreshTask(showSpinner, api, findSettingsStore(this)), "support ticket refresh");
}

// Loads the whole ticket list and picks the open ticket out of it by id. A failure is only logged,
// so the conversation on screen stays as it was.
QCoro::Task<> SupportTicketsScreen::refreshTask(bool showSpinner, QPointer<ApiProvider> api, QPointer<SettingsStore> store) {
    QPointer guard(this);
    if (showSpinner) setRefreshing(true);
    const auto answer = co_await api->loadSupportTickets();
    // The guard is tested first: the page may have been destroyed during the wait, and
    // isStillShown() is a call on the page itself.
    if (!guard || !isStillShown()) co_return;
    if (!answer) {
        kLog.debug(QStringLiteral("Error refreshing ticket: ") + answer.error().message);
    } else if (m_selectedTicket) {
        // The ticket open now: another may have been opened while the answer was on its way.
        const qsizetype found = indexOfTicket(*answer, ticketIdText(*m_selectedTicket));
        // When the answer lacks the open ticket, the list, its cached copy and the conversation
        // all stay unchanged.
        if (found >= 0) {
            // The rows are not rebuilt here: the list is hidden while a ticket is open, and
            // closeTicket redraws it.
            m_tickets = *answer;
            saveTickets(store);
            mergeTicketConversation(m_tickets[std::size_t(found)]);
        }
    }
    // A silent refresh leaves the button alone, so a timer tick cannot end the busy state of a
    // refresh the user asked for.
    if (showSpinner) setRefreshing(false);
}

// Brings a newly read record into the open conversation and redraws only when the messages or the
// status differ, so an unchanged tick leaves the view untouched.
void SupportTicketsScreen::mergeTicketConversation(const Json& ticket) {
    const QList<Json> fresh = buildTicketConversation(ticket).messages;
    if (!isStillShown()) return;
    if (!conversationChanged(m_messages, fresh)) {
        // A status the staff set without a new message (closed, say) still shows.
        if (m_selectedTicket && model::anyText(*m_selectedTicket, "status") != model::anyText(ticket, "status")) {
            // sendTicketReply reads the status from this record, so from here on a ticket closed
            // meanwhile refuses replies.
            m_selectedTicket = ticket;
            showConversation();
        }
        return;
    }
    const qsizetype before = m_messages.size();
    m_selectedTicket = ticket;
    m_messages = fresh;
    updateHeader();
    showConversation();
    recordTicketSeen(ticket);
    // Going from 4 messages to 5 scrolls to the new one; 5 messages with changed content keep the
    // reader's place.
    if (fresh.size() > before) m_conversation->scrollToEnd();
}

void SupportTicketsScreen::sendTicketReply() {
    // One reply at a time, whether asked by the button or by Enter.
    if (m_sendingReply) return;
    const QString text = m_conversation->replyText().trimmed();
    if (text.isEmpty() || !m_selectedTicket) return;
    if (model::anyText(*m_selectedTicket, "status").toLower() == QLatin1String("closed")) {
        showErrorMessage(this, texts().ticketClosedOpenNew());
        return;
    }
    // Set before the task starts, because the task runs at once up to its first wait: without a
    // provider it clears the flag right there, and setting it afterwards would leave it on.
    setSendingReply(true);
    detach(replyTask(findApiProvider(this), findSettingsStore(this), *m_selectedTicket, text), "support reply");
}

// The ticket and the text are taken by value, so they live in the coroutine while the user opens
// another ticket or edits the draft.
QCoro::Task<> SupportTicketsScreen::replyTask(QPointer<ApiProvider> api, QPointer<SettingsStore> store, Json ticket, QString text) {
    QPointer guard(this);
    if (!api) {
        setSendingReply(false);
        co_return;
    }
    const qint64 ticketId = model::readWhole(ticket, "id", 0).value_or(0);
    const QString openId = ticketIdText(ticket);
    auto pending = api->replyToTicket(ticketId, text);
    const Json answer = co_await std::move(pending);
    if (!guard || !isStillShown()) co_return;
    if (replySucceeded(answer)) {
        // Built here so that the reply appears at once instead of with the next refresh.
        const Json message{{"from", "user"}, {"time", model::isoText(Clock::instance().nowUtcMs())}, {"txt", model::str(text)}};
        // The reply belongs to its own ticket, even when another one is open by now.
        const bool stillOpen = m_selectedTicket && ticketIdText(*m_selectedTicket) == openId;
        if (stillOpen) m_messages.append(message);
        const qsizetype index = indexOfTicket(m_tickets, openId);
        if (index >= 0) {
            // The list's record gets the reply too, so reopening the ticket from its row shows it,
            // and the cached copy written below includes it.
            m_tickets[std::size_t(index)] = withAppendedResponse(m_tickets[std::size_t(index)], message);
            if (stillOpen) m_selectedTicket = m_tickets[std::size_t(index)];
        }
        saveTickets(store);
        if (stillOpen) {
            m_conversation->clearReply();
            showConversation();
            m_conversation->scrollToEnd();
        }
    } else {
        // The draft is cleared only on success, so after a failure the user can send the same text
        // again.
        showErrorMessage(this, ticketReplyErrorMessage(replyError(answer), texts()));
    }
    // The flag belongs to the page, not to a ticket: until this point a reply from another ticket
    // is held back as well.
    setSendingReply(false);
}

void SupportTicketsScreen::setSendingReply(bool sending) {
    m_sendingReply = sending;
    if (m_conversation) m_conversation->setSending(sending);
}

}  // namespace qm
