/*
 * Drives the support page inside the running app, with a fake service in place of the network and
 * a clock the tests move by hand. A test puts tickets in the signed-in account, opens the page
 * through the router, and then acts on widgets found by object name. It checks what is shown,
 * which requests went out and what was saved in the settings. Requests and saves finish later than
 * the action that starts them, so checks on them wait with settleUntil. Opening a row also records
 * its id, which the count of sent replies depends on.
 */
#include "app/community/support_tickets_screen.h"
#include "app/community/ticket_conversation_view.h"
#include "app/community/ticket_unread_rules.h"
#include "app/kit/badge.h"
#include "common/iso_time.h"
#include "tests/app/community_support/community_fixture.h"
#include "tests/support/scroll_bars.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class SupportScreenTest : public CommunityFixture {
protected:
    void SetUp() override {
        // The base class has to be set up first, because signing in works on what it creates. The
        // account is kept by pointer, so tickets added to it later are what the backend answers
        // with.
        CommunityFixture::SetUp();
        account = &userSignedIn();
    }

    // Returns the stored ticket itself: writing through the reference changes the backend's next
    // answer. Tests that add several tickets, or need the ticket as first listed, take a copy
    // instead.
    Json& addTicket(const char* subject, const char* status, Json responses = Json::array()) {
        // One hour before now, so the staff replies the tests add are later than the ticket.
        const std::string created = formatIsoUtc(clock.nowUtcMs() - 3'600'000).toStdString();
        account->tickets.push_back(Json{{"id", nextId++},
                                        {"user_id", account->id.toStdString()},
                                        {"subject", subject},
                                        {"content", std::string("Details of ") + subject + "\n\n---\nDevice: Test box"},
                                        {"status", status},
                                        {"responses", std::move(responses)},
                                        {"created_at", created},
                                        {"updated_at", created}});
        return account->tickets.back();
    }

    // Builds a reply in the shape the service stores. The time is written in the same format as
    // the last-seen mark, so the two can be compared as text.
    static Json staffReply(std::int64_t at, const char* text = "We are on it.") {
        return Json{{"from", "support"}, {"time", formatIsoUtc(at).toStdString()}, {"txt", text}};
    }

    // Goes to the dashboard first, which closes a support page left open and gives the back button
    // a page to return to. The wait ends when the list has loaded and the transition is over; a
    // tap during either could miss its target. On a timeout the test is marked failed but goes on,
    // and the result may be null.
    SupportTicketsScreen* openSupport() {
        root->router()->go(QStringLiteral("/dashboard"));
        settleUi();
        detach(root->router()->push(QStringLiteral("/support")), "test push");
        EXPECT_TRUE(settleUntil([this] {
            return screen() && screen()->isVisible() && !screen()->isLoading() && !root->router()->isTransitioning();
        }));
        return screen();
    }

    // Looked up on each call, because the page is made and destroyed with its route. Null means it
    // is closed, so conversation(), which goes through it, needs an open page.
    SupportTicketsScreen* screen() const { return root->findChild<SupportTicketsScreen*>(); }
    TicketConversationView* conversation() const { return screen()->findChild<TicketConversationView*>(); }
    const ItemListModel<TicketRowData>& rows() const {
        // The cast is not checked at run time: it relies on "ticket-list" having a model of
        // exactly this type.
        return *static_cast<const ItemListModel<TicketRowData>*>(find<RowList>(QStringLiteral("ticket-list"))->model());
    }
    // The ticket's row in the list, or -1.
    int row(const Json& ticket) const {
        for (int i = 0; i < rows().rowCount(); ++i) {
            if (rows().at(i).id == ticketIdText(ticket)) return i;
        }
        return -1;
    }
    // Call this just for a ticket that is in the list, since row() gives -1 for any other.
    const TicketRowData& shown(const Json& ticket) const { return rows().at(row(ticket)); }
    bool hasDot(const Json& ticket) const { return shown(ticket).unread; }
    // The list and an open conversation both read through this one route, so a refresh in either
    // raises the count.
    std::size_t ticketLoads() const { return requestsTo("GET", "/v1/ticket"); }
    // Counts replies to the ticket opened last. Without openRow() the id is still 0 and the count
    // says nothing about any ticket.
    std::size_t replies() const { return service.requestsTo(Route{"PUT", QStringLiteral("/v1/ticket/") + QString::number(openId)}).size(); }

    void openRow(const Json& ticket) {
        openId = ticket["id"].get<int>();
        tapRow(QStringLiteral("ticket-list"), row(ticket));
    }

    // Opens the row and waits for the read that opening makes.
    void openRowAndRead(const Json& ticket) {
        // Taken before the tap, because the read may start at once and would then be missing from
        // the difference.
        const std::size_t loads = ticketLoads();
        openRow(ticket);
        // A failed ASSERT returns from this helper, not from the test that called it.
        ASSERT_TRUE(settleUntil([&] { return ticketLoads() == loads + 1; })) << "the read on opening";
    }

    void typeReply(const QString& text) {
        auto* field = find<QPlainTextEdit>(QStringLiteral("ticket-reply-field"));
        // Key events go in as a user's typing would, so the field must have the focus first.
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    // The named widget is a wrapper; the text is edited in the QLineEdit inside it.
    QLineEdit* subjectEditor() const { return find(QStringLiteral("support-subject-field"))->findChild<QLineEdit*>(); }

    void showNewTicketTab() {
        auto* tabs = find(QStringLiteral("support-tab-bar"));
        // Clicks at three quarters of the bar's width, x = 300 on a bar 400 wide, where the tab
        // with the form lies.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(tabs->width() * 3 / 4, tabs->height() / 2));
        settleUi(8);
    }

    DemoBackend::Account* account = nullptr;
    // Goes up with each ticket, so ids are unique within a test.
    int nextId = 500;
    int openId = 0;
};

TEST_F(SupportScreenTest, ListMarksUnreadStaffRepliesAndOpeningATicketClearsTheMark) {
    // This account has no last-seen time for the ticket yet, so a staff reply from a minute ago
    // counts as unread.
    const Json answered = addTicket("Cannot connect", "admin_responded", Json::array({staffReply(clock.nowUtcMs() - 60'000)}));
    const Json waiting = addTicket("Billing question", "open");
    openSupport();
    ASSERT_TRUE(row(answered) >= 0 && row(waiting) >= 0);
    EXPECT_TRUE(hasDot(answered));
    EXPECT_FALSE(hasDot(waiting));
    // Written once the list has been drawn.
    ASSERT_TRUE(settleUntil([&] { return settings().cachedSupportTickets().has_value(); }));
    EXPECT_EQ(settings().cachedSupportTickets()->size(), 2u) << "the profile reads the list from the cache";
    // Works from the two saved values alone, without the page, so the mark can be found elsewhere
    // in the app.
    EXPECT_TRUE(anyTicketUnread(settings().cachedSupportTickets(), settings().ticketLastSeen()));
    EXPECT_EQ(shown(answered).content, QStringLiteral("Details of Cannot connect")) << "the device footer is never shown";
    EXPECT_TRUE(find<RowList>(QStringLiteral("ticket-list"))->rowTexts().at(row(answered)).startsWith(QStringLiteral("Unread\n")))
        << "automation reads the mark";

    openRow(answered);
    EXPECT_EQ(find<QLabel>(QStringLiteral("support-title"))->text(), QStringLiteral("#") + ticketIdText(answered));
    // The ticket's own content is the first bubble, the staff reply the second.
    EXPECT_EQ(conversation()->bubbleCount(), 2);
    EXPECT_TRUE(screen()->isRefreshTimerActive());
    // Opening saves the time of the newest staff reply under the ticket's id, and the save may
    // come after the conversation is drawn.
    ASSERT_TRUE(settleUntil([&] { return !anyTicketUnread(settings().cachedSupportTickets(), settings().ticketLastSeen()); }));
    EXPECT_EQ(settings().ticketLastSeen().value(ticketIdText(answered)), answered["responses"][0]["time"].get<std::string>().c_str());

    tap(find(QStringLiteral("support-back-button")));
    EXPECT_FALSE(screen()->isRefreshTimerActive()) << "back to the list stops the refresh";
    EXPECT_FALSE(hasDot(answered));
    EXPECT_EQ(find<QLabel>(QStringLiteral("support-title"))->text(), QStringLiteral("Support"));
}

// The cached copy waits for the list's frame: a page closed before that still writes it.
TEST_F(SupportScreenTest, PageClosedWhileALongListLoadsLeavesTheAppWorking) {
    // The large number makes loading take long enough for the page to be closed in the middle of
    // it.
    for (int i = 0; i < 1'500; ++i) addTicket("One of many tickets", "open");
    root->router()->go(QStringLiteral("/dashboard"));
    settleUi();
    const std::size_t loads = ticketLoads();
    detach(root->router()->push(QStringLiteral("/support")), "test push");
    ASSERT_TRUE(settleUntil([&] { return ticketLoads() == loads + 1; }));
    // The request has reached the service but the rows are not ready yet. The tap below must fall
    // in this gap, otherwise the test would close a finished page and prove nothing.
    ASSERT_TRUE(screen() && screen()->isLoading());
    tap(find(QStringLiteral("support-back-button")));
    ASSERT_TRUE(settleUntil([&] { return !screen() && !root->router()->isTransitioning(); }));
    settleUi();

    // A second opening has to show every row, so the load that was cut short left nothing behind
    // that blocks a new one.
    ASSERT_TRUE(openSupport());
    EXPECT_EQ(rows().rowCount(), 1'500);
    ASSERT_TRUE(settleUntil([&] { return settings().cachedSupportTickets().has_value(); }));
    EXPECT_EQ(settings().cachedSupportTickets()->size(), 1'500u);
}

TEST_F(SupportScreenTest, RegressionFailedLoadKeepsTheListAndItsCache) {
    const Json ticket = addTicket("Slow speeds", "open");
    openSupport();
    ASSERT_GE(row(ticket), 0);
    // Replaces the backend's answer after one good load, so the list and the cache both hold
    // something that a failure could wrongly wipe.
    service.on(Route{"GET", QStringLiteral("/v1/ticket")}, FakeService::json(500, QStringLiteral("Internal Server Error")));
    tap(find(QStringLiteral("support-refresh-button")));
    ASSERT_TRUE(settleUntil([&] { return !shownMessage().isEmpty(); }));
    EXPECT_GE(row(ticket), 0) << "a failure is not an empty list";
    ASSERT_TRUE(settings().cachedSupportTickets());
    EXPECT_EQ(settings().cachedSupportTickets()->size(), 1u);
    // The empty state would tell the user there are no tickets, which a failed load cannot know.
    EXPECT_FALSE(find(QStringLiteral("support-empty-state"))->isVisible());
}

TEST_F(SupportScreenTest, FailedFirstLoadOffersARetryInsteadOfTheEmptyState) {
    // Set before the page opens, so there is no earlier list to fall back on and the error state
    // has to appear.
    service.on(Route{"GET", QStringLiteral("/v1/ticket")}, FakeService::json(500, QStringLiteral("Internal Server Error")));
    openSupport();
    EXPECT_TRUE(find(QStringLiteral("support-error-state"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("support-empty-state"))->isVisible());
    const Json ticket = addTicket("Later", "open");
    // Gives the route back to the backend. The ticket was added after the failed load, so it can
    // appear only through the retry.
    service.on(Route{"GET", QStringLiteral("/v1/ticket")}, [this](const RecordedRequest& request) { return backend->answer(request); });
    tap(find(QStringLiteral("support-retry")));
    ASSERT_TRUE(settleUntil([&] { return row(ticket) >= 0; }));
}

TEST_F(SupportScreenTest, FormCountsLimitsAndGuardsItsSubmitForOneSecond) {
    openSupport();
    showNewTicketTab();
    auto* subject = subjectEditor();
    ASSERT_TRUE(subject);
    auto* counter = find<QLabel>(QStringLiteral("support-subject-counter"));
    // Read before any typing, so the test compares with the counter's own resting colour and does
    // not depend on the theme.
    const QColor muted = counter->palette().color(QPalette::WindowText);
    subject->setFocus();
    QTest::keyClicks(subject, QString(80, QLatin1Char('s')));
    EXPECT_EQ(counter->text(), QStringLiteral("80/100"));
    EXPECT_EQ(counter->palette().color(QPalette::WindowText), muted);
    QTest::keyClicks(subject, QStringLiteral("s"));
    EXPECT_EQ(counter->palette().color(QPalette::WindowText), QColor(0xFF, 0x98, 0x00)) << "orange from 81";
    // 81 + 25 makes 106 characters typed, of which the field keeps 100.
    QTest::keyClicks(subject, QString(25, QLatin1Char('t')));
    EXPECT_EQ(subject->text().size(), 100) << "no 101st character";

    auto* message = find<QPlainTextEdit>(QStringLiteral("support-message-field"));
    auto* messageCounter = find<QLabel>(QStringLiteral("support-message-counter"));
    message->setPlainText(QString(900, QLatin1Char('m')));
    EXPECT_EQ(messageCounter->palette().color(QPalette::WindowText), muted);
    // Setting the text leaves the cursor at the start; moving it makes the next key add to the end
    // as a user would.
    message->moveCursor(QTextCursor::End);
    QTest::keyClicks(message, QStringLiteral("m"));
    EXPECT_EQ(messageCounter->palette().color(QPalette::WindowText), QColor(0xFF, 0x98, 0x00)) << "orange from 901";
    // 901 + 50 = 951, the first length with fewer than 50 characters left.
    QTest::keyClicks(message, QString(50, QLatin1Char('m')));
    EXPECT_EQ(messageCounter->palette().color(QPalette::WindowText), QColor(0xF4, 0x43, 0x36)) << "red from 951";
    // 951 + 60 would be 1011; the field stops at 1000.
    QTest::keyClicks(message, QString(60, QLatin1Char('m')));
    EXPECT_EQ(message->toPlainText().size(), 1000) << "no 1001st character";

    auto* submit = find(QStringLiteral("support-submit-button"));
    // Both presses come without moving the clock, so the second falls inside the one-second guard.
    // The single POST counted below belongs to the first.
    tap(submit);
    tap(submit);
    ASSERT_TRUE(settleUntil([&] { return !shownMessage().isEmpty(); }));
    EXPECT_EQ(requestsTo("POST", "/v1/ticket"), 1u) << "the second press came within a second";
}

// One filled form with the message it must lead to. A null serviceError means that the form's own
// checks stop it and no request may go out.
struct SubmitCase {
    const char* name;
    const char* subject;
    const char* message;
    const char* serviceError;  // null: the service is not asked
    const char* shown;
};

// Lengths are taken after trimming: "  abcd  " has 8 characters but counts as 4, below the minimum
// of 5, and three spaces count as blank. The remaining rows pass the form and take their message
// from the service's error text.
const SubmitCase kSubmitCases[] = {
    {"BlankFields", "   ", "Help", nullptr, "Please fill in all required fields"},
    {"SubjectOfFourLettersWithSpaces", "  abcd  ", "Help me", nullptr, "Subject must be at least 5 characters"},
    {"WaitMinutes", "Hello", "Help me", "TooManyRequests: Please wait 3 minutes", "Please wait 3 minutes before sending another message"},
    {"WaitWithoutNumber", "Hello", "Help me", "Please wait a minute", "Please wait"},
    {"DailyLimit", "Hello", "Help me", "You can only create one ticket per day", "You can only create one ticket per day. Please try again tomorrow"},
    {"ValidationDetail", "Hello", "Help me", "BadRequest: title must be between 5 and 100 characters", "title must be between 5 and 100 characters"},
    {"ValidationWithoutDetail", "Hello", "Help me", "Subject is too short (at least 5 characters)", "Something went wrong"},
    {"AnythingElse", "Hello", "Help me", "Database on fire", "Something went wrong"},
};

class SubmitErrorTest : public SupportScreenTest, public testing::WithParamInterface<SubmitCase> {};

TEST_P(SubmitErrorTest, ShowsTheMessageOfItsFamily) {
    const auto& c = GetParam();
    // The first argument is the result code: 0 is success elsewhere in these tests, so 1 makes the
    // service refuse with the given text.
    if (c.serviceError) service.on(Route{"POST", QStringLiteral("/v1/ticket")}, FakeService::json(1, QString::fromUtf8(c.serviceError)));
    openSupport();
    showNewTicketTab();
    subjectEditor()->setText(QString::fromUtf8(c.subject));
    find<QPlainTextEdit>(QStringLiteral("support-message-field"))->setPlainText(QString::fromUtf8(c.message));
    tap(find(QStringLiteral("support-submit-button")));
    ASSERT_TRUE(settleUntil([&] { return !shownMessage().isEmpty(); }));
    EXPECT_EQ(shownMessage(), QString::fromUtf8(c.shown));
    // Separates the two kinds of failure: one request when the service refused, none when the form
    // did.
    EXPECT_EQ(requestsTo("POST", "/v1/ticket"), c.serviceError ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Families, SubmitErrorTest, testing::ValuesIn(kSubmitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SupportScreenTest, SubmissionThatOutlivesThirtySecondsEndsWithSomethingWentWrong) {
    // The answer comes after 40 s, later than the 30 s the page is willing to wait.
    service.on(Route{"POST", QStringLiteral("/v1/ticket")}, FakeService::json(0, QStringLiteral("ok"), Json::object()).after(40s));
    openSupport();
    showNewTicketTab();
    subjectEditor()->setText(QStringLiteral("Hello"));
    find<QPlainTextEdit>(QStringLiteral("support-message-field"))->setPlainText(QStringLiteral("Help me"));
    tap(find(QStringLiteral("support-submit-button")));
    // The clock may move only once the request is out, so that the 31 s below count against it.
    ASSERT_TRUE(settleUntil([&] { return requestsTo("POST", "/v1/ticket") == 1; }));
    advanceSlowly(31s);
    ASSERT_TRUE(settleUntil([&] { return !shownMessage().isEmpty(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Something went wrong"));
    // 31 + 10 = 41 s, so the moment of the late answer also passes before the test ends, after the
    // page has already reported the failure.
    advanceSlowly(10s);
}

TEST_F(SupportScreenTest, SuccessfulSubmissionClearsTheFormAndPutsTheTicketFirst) {
    // Gives the list a row that the new ticket has to push from 0 to 1.
    const Json older = addTicket("Older", "closed");
    openSupport();
    showNewTicketTab();
    auto* subject = subjectEditor();
    subject->setFocus();
    // The spaces at both ends have to be gone from what is sent.
    QTest::keyClicks(subject, QStringLiteral("  Refund please "));
    auto* message = find<QPlainTextEdit>(QStringLiteral("support-message-field"));
    message->setFocus();
    QTest::keyClicks(message, QStringLiteral("My order was charged twice."));
    int resets = 0;
    // Connected after the first load, so the count covers just the submission. A reset would mean
    // that the whole list was built again.
    QObject::connect(&rows(), &QAbstractItemModel::modelReset, root.get(), [&] { ++resets; });
    tap(find(QStringLiteral("support-submit-button")));
    ASSERT_TRUE(settleUntil([&] { return screen()->tickets().size() == 2; }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Your support request has been submitted successfully"));
    const Json sent = service.requestsTo(Route{"POST", QStringLiteral("/v1/ticket")}).front().json();
    EXPECT_EQ(sent["subject"], "Refund please");
    EXPECT_EQ(sent["content"], "My order was charged twice.") << "sent as trimmed, nothing appended";
    // The new ticket goes to the front at once, in the page's own data as well as in the rows and
    // the cache.
    EXPECT_EQ(screen()->tickets()[0]["subject"], "Refund please");
    EXPECT_TRUE(subject->text().isEmpty());
    EXPECT_TRUE(message->toPlainText().isEmpty());
    EXPECT_TRUE(find(QStringLiteral("support-ticket-list"))->isVisible()) << "back on the list";
    EXPECT_EQ(settings().cachedSupportTickets()->size(), 2u);
    EXPECT_EQ(rows().at(0).subject, QStringLiteral("Refund please"));
    EXPECT_EQ(row(older), 1);
    EXPECT_EQ(resets, 0) << "the new ticket is inserted above the rows shown";
}

TEST_F(SupportScreenTest, OpenTicketRefreshesEvery10sMergesNewRepliesAndStopsWhenThePageCloses) {
    Json& stored = addTicket("Cannot connect", "open");
    // The copy serves to find the row and the id, while changes go through the reference into the
    // backend's ticket.
    const Json ticket = stored;
    openSupport();
    // Waits for the read made on opening, so that the next one counted can come only from the
    // timer.
    openRowAndRead(ticket);
    const std::size_t before = ticketLoads();
    advanceSlowly(10s);
    ASSERT_TRUE(settleUntil([&] { return ticketLoads() == before + 1; }));
    EXPECT_EQ(conversation()->bubbleCount(), 1) << "the same messages change nothing";

    // Kept in a variable because the clock moves on, and the last-seen mark is later compared with
    // exactly this time.
    const std::int64_t replyAt = clock.nowUtcMs();
    stored["status"] = "admin_responded";
    stored["responses"].push_back(staffReply(replyAt, "Try another zone."));
    advanceSlowly(10s);
    ASSERT_TRUE(settleUntil([&] { return conversation()->bubbleCount() == 2; }));
    // A reply that arrives while its conversation is open counts as seen, so no mark is left for
    // the list.
    ASSERT_TRUE(settleUntil([&] { return settings().ticketLastSeen().value(ticketIdText(ticket)) == formatIsoUtc(replyAt); }));

    root->router()->pop();
    settleUi();
    ASSERT_FALSE(screen());
    const std::size_t afterClose = ticketLoads();
    // Forty seconds would hold four refreshes if the timer had outlived the page.
    advanceSlowly(40s);
    settleUi();
    EXPECT_EQ(ticketLoads(), afterClose) << "the closed page's timer is gone";
}

// The row's record was the list's copy: a staff answer given after the list loaded stayed out
// of the conversation until a refresh, and the list kept the old status.
TEST_F(SupportScreenTest, RegressionAnswerGivenBeforeOpeningShowsOnOpeningAndInTheListAfterwards) {
    Json& stored = addTicket("Cannot connect", "open");
    // The ticket as the list loaded it, before the staff answered. The answer below goes into the
    // backend's ticket alone.
    const Json listed = stored;
    openSupport();
    ASSERT_GE(row(listed), 0);
    const std::int64_t replyAt = clock.nowUtcMs();
    stored["status"] = "admin_responded";
    stored["responses"].push_back(staffReply(replyAt, "Try another zone."));

    // Notes each signal by which the list repaints, to tell a row updated in place from a list
    // built again.
    QStringList repaints;
    QObject::connect(&rows(), &QAbstractItemModel::dataChanged, root.get(),
                     [&](const QModelIndex& from) { repaints << QStringLiteral("changed %1").arg(from.row()); });
    QObject::connect(&rows(), &QAbstractItemModel::modelReset, root.get(), [&] { repaints << QStringLiteral("reset"); });
    const std::size_t before = ticketLoads();
    // Set against the refresh interval below: the answer has to appear before the first tick could
    // have fetched it.
    const Millis openedAt = clock.monotonic();
    openRow(listed);
    ASSERT_TRUE(settleUntil([&] { return conversation()->bubbleCount() == 2; }));
    EXPECT_LT(clock.monotonic() - openedAt, SupportTicketsScreen::kRefreshInterval) << "read on opening, not by the timer";
    // Opening costs one read, not one for the conversation and another for the list.
    EXPECT_EQ(ticketLoads(), before + 1);
    const auto* chip = conversation()->findChild<Badge*>(QStringLiteral("ticket-status-chip"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("RESPONDED"));
    // Wait for the save before going back, as the mark in the list depends on it.
    ASSERT_TRUE(settleUntil([&] { return settings().ticketLastSeen().value(ticketIdText(listed)) == formatIsoUtc(replyAt); }));

    tap(find(QStringLiteral("support-back-button")));
    EXPECT_EQ(shown(listed).status.label, QStringLiteral("RESPONDED")) << "the list shows what the conversation read";
    EXPECT_FALSE(hasDot(listed));
    EXPECT_EQ(repaints.filter(QStringLiteral("reset")), QStringList()) << "the list is not built anew";
    EXPECT_TRUE(repaints.contains(QStringLiteral("changed %1").arg(row(listed)))) << "the ticket's row is updated in place";
}

// Closed by the staff without a word: the messages are the same, the status is not.
TEST_F(SupportScreenTest, StatusChangedWithoutNewMessagesShowsOnTheNextTick) {
    Json& stored = addTicket("Cannot connect", "open");
    const Json listed = stored;
    openSupport();
    openRowAndRead(listed);
    stored["status"] = "closed";
    advanceSlowly(10s);
    // The chip is looked up on each try, so one that was replaced during the refresh is still
    // found. conversationChanged() compares messages alone and sees no difference here, so the
    // status needs a check of its own.
    ASSERT_TRUE(settleUntil([&] {
        const auto* chip = conversation()->findChild<Badge*>(QStringLiteral("ticket-status-chip"));
        return chip && chip->text() == QStringLiteral("CLOSED");
    }));
    EXPECT_EQ(conversation()->bubbleCount(), 1);
}

// What Qt's tooltip shows: text that looks like markup as rich text, any other as it stands.
QString shownTooltip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    // Reading the document back as plain text drops real tags and resolves escaped ones. A raw
    // bold tag around x would leave just x and fail the comparison, while an escaped one comes out
    // as it was written.
    document.setHtml(tip);
    return document.toPlainText();
}

// The subject once went to Qt's tooltip as it stood, which showed "<b>x</b>" in bold.
TEST_F(SupportScreenTest, SubjectTooltipShowsTheSubjectAsWritten) {
    QList<Json> tickets;
    // Covers a complete tag, a bare ampersand, a text that already holds an entity, and a plain
    // subject. The third shows whether escaping keeps an entity from being resolved once too
    // often.
    for (const char* subject : {"<b>x</b>", "Tom & Jerry", "a < b &lt; c", "Cannot connect"}) tickets.append(addTicket(subject, "open"));
    openSupport();
    for (const Json& ticket : tickets) {
        openRow(ticket);
        const QString subject = QString::fromStdString(ticket["subject"].get<std::string>());
        EXPECT_EQ(shownTooltip(find(QStringLiteral("support-subtitle"))->toolTip()), subject);
        // Back to the list, because the next row can be tapped only there.
        tap(find(QStringLiteral("support-back-button")));
    }
}

TEST_F(SupportScreenTest, ReplyIsSentOnceOnADoublePressAndOnEnterWhileSending) {
    const Json ticket = addTicket("Cannot connect", "open");
    openSupport();
    openRow(ticket);
    // The backend handles the reply at once and only its answer is held back for 3 s, which keeps
    // the page in its sending state during the presses below. The prefix is needed because the
    // ticket's id ends the path.
    service.onPrefix(Route{"PUT", QStringLiteral("/v1/ticket/")},
                     [this](const RecordedRequest& request) { return backend->answer(request).after(3s); });
    typeReply(QStringLiteral("Still failing"));
    auto* send = find<QAbstractButton>(QStringLiteral("ticket-send-button"));
    QTest::mouseClick(send, Qt::LeftButton);
    QTest::mouseClick(send, Qt::LeftButton);
    // Enter is a second way to send and has to respect the same state as the button.
    QTest::keyClick(find(QStringLiteral("ticket-reply-field")), Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] { return replies() == 1; }));
    EXPECT_TRUE(screen()->isSendingReply());
    // 4 s is past the 3 s delay, so a second reply, had there been one, would have been sent by
    // now.
    advanceSlowly(4s);
    ASSERT_TRUE(settleUntil([&] { return !screen()->isSendingReply(); }));
    EXPECT_EQ(replies(), 1u);
    EXPECT_TRUE(find<QPlainTextEdit>(QStringLiteral("ticket-reply-field"))->toPlainText().isEmpty());
    EXPECT_EQ(screen()->messages().last()["txt"], "Still failing");
}

TEST_F(SupportScreenTest, RefreshDuringAReplyEndsWithTheServicesCopy) {
    const Json ticket = addTicket("Cannot connect", "open");
    openSupport();
    openRow(ticket);
    // 12 s is chosen to outlast one refresh at 10 s, so the refresh lands while the reply is still
    // waiting for its answer.
    service.onPrefix(Route{"PUT", QStringLiteral("/v1/ticket/")},
                     [this](const RecordedRequest& request) { return backend->answer(request).after(12s); });
    typeReply(QStringLiteral("Any news?"));
    QTest::keyClick(find(QStringLiteral("ticket-reply-field")), Qt::Key_Return);
    ASSERT_TRUE(settleUntil([&] { return replies() == 1; }));
    // The backend has the reply and the staff's answer already; the refresh brings both.
    advanceSlowly(10s);
    // The ticket's content, the user's reply and the staff's answer, all from the service's copy.
    ASSERT_TRUE(settleUntil([&] { return conversation()->bubbleCount() == 3; }));
    // 10 + 3 = 13 s is past the 12 s delay. The finished reply is then added locally to a list
    // that already holds it, which gives 4 messages for a while.
    advanceSlowly(3s);
    ASSERT_TRUE(settleUntil([&] { return !screen()->isSendingReply(); }));
    EXPECT_EQ(screen()->messages().size(), 4) << "the local copy of the reply, until the next refresh";
    advanceSlowly(10s);
    // The next refresh brings 3 messages against the 4 shown. The counts differ, so the service's
    // list replaces the local one and the double goes away.
    ASSERT_TRUE(settleUntil([&] { return screen()->messages().size() == 3; }));
    EXPECT_EQ(screen()->messages()[1]["txt"], "Any news?");
    EXPECT_EQ(screen()->messages()[2]["from"], "support");
}

TEST_F(SupportScreenTest, ReplyToAClosedTicketSendsNothingAndAFailureKeepsTheText) {
    // Written in capitals to show that the closed check ignores letter case.
    const Json closed = addTicket("Old issue", "CLOSED");
    const Json open = addTicket("New issue", "open");
    openSupport();
    // Also makes replies() count for the closed ticket, so the 0 below is about the right one.
    openRow(closed);
    typeReply(QStringLiteral("Hello?"));
    QTest::keyClick(find(QStringLiteral("ticket-reply-field")), Qt::Key_Return);
    settleUi();
    EXPECT_EQ(shownMessage(), QStringLiteral("This ticket is closed. Please open a new one."));
    EXPECT_EQ(replies(), 0u);

    tap(find(QStringLiteral("support-back-button")));
    openRow(open);
    // Refuses every reply from here on, which leaves the open ticket's text as the thing to
    // protect.
    service.onPrefix(Route{"PUT", QStringLiteral("/v1/ticket/")}, [](const RecordedRequest&) {
        return FakeService::json(1, QStringLiteral("Please wait 2 minutes before sending another message"));
    });
    typeReply(QStringLiteral("Anyone?"));
    tap(find(QStringLiteral("ticket-send-button")));
    // Waits for the exact text rather than any message, since the notice about the closed ticket
    // may still be on screen.
    ASSERT_TRUE(settleUntil([&] { return shownMessage() == QStringLiteral("Please wait 2 minutes before sending another message"); }));
    // The field is emptied only after a success, so the user can send the same words again.
    EXPECT_EQ(find<QPlainTextEdit>(QStringLiteral("ticket-reply-field"))->toPlainText(), QStringLiteral("Anyone?"));
}

TEST_F(SupportScreenTest, ListConversationAndFormScrollWithTheKitsOverlayBarsNotThePlatformsArrows) {
    const Json ticket = addTicket("Cannot connect", "open");
    openSupport();
    // The helper returns the offending areas, so comparing with an empty list names them when the
    // test fails.
    EXPECT_EQ(areasWithPlatformScrollBars(screen()), QStringList()) << "the list and the form";
    openRow(ticket);
    ASSERT_TRUE(conversation());
    EXPECT_EQ(areasWithPlatformScrollBars(conversation()), QStringList()) << "the messages and the reply field";
}

TEST_F(SupportScreenTest, Looks) {
    // Long texts and messages from both sides, so that wrapping and both kinds of bubble show up
    // at the narrow width.
    const Json answered = addTicket("Cannot connect from the hotel network", "admin_responded",
                                    Json::array({Json{{"from", "user"}, {"time", formatIsoUtc(clock.nowUtcMs() - 1'800'000).toStdString()},
                                                      {"txt", "It worked yesterday, today every zone times out."}},
                                                 staffReply(clock.nowUtcMs() - 600'000, "Please try the Singapore zone and tell us.")}));
    addTicket("Billing question", "user_responded");
    addTicket("<b>Not bold</b> & plain", "closed");
    // Two themes, two widths and three views make 12 pictures. The test itself checks just that
    // none is blank.
    for (const auto& [look, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
        useTheme(mode);
        for (const auto& [size, width] : {std::pair{"narrow", 390}, std::pair{"wide", 1280}}) {
            setSize(width, 844);
            // Each round opens the page anew after the theme and size are set, so it starts from
            // the list whatever the last round left open.
            openSupport();
            settleUi();
            const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(look), QLatin1String(size));
            EXPECT_FALSE(isBlank(render(*root, QStringLiteral("support_list_") + suffix)));
            openRow(answered);
            EXPECT_FALSE(isBlank(render(*root, QStringLiteral("support_conversation_") + suffix)));
            // The form is reached from the list, so the conversation has to be left first.
            tap(find(QStringLiteral("support-back-button")));
            showNewTicketTab();
            EXPECT_FALSE(isBlank(render(*root, QStringLiteral("support_form_") + suffix)));
        }
    }
}

}  // namespace
}  // namespace qm::test
