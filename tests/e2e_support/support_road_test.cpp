/*
 * Plays a support exchange and the reading of notices in a window within the test process, with
 * the demo backend supplying the staff's answer. Lists are painted rather than built from child
 * widgets, so the helpers read a row's accessible text and click at its place in the view. A row
 * is addressed by text such as "ticket-list#0", which one helper builds and others take apart. The
 * steps build on each other: the ticket must be stored, answered and shown as unread before
 * opening it can clear the mark.
 */
#include "support/render.h"
#include "tests/e2e/host_window_fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace qm::test {
namespace {

class SupportRoadTest : public HostWindowFixture {
protected:
    // Waits until the page of that name is the only one: a page that is leaving stays on
    // screen during its transition, and a press on it would reach a closed page.
    bool waitAlone(const QString& page) {
        // The count includes hidden widgets, so the visibility check is needed as well.
        return QTest::qWaitFor([&] { return window->findChildren<QWidget*>(page).size() == 1 && visible(page); }, kRoadTimeoutMs);
    }

    // The painted rows of a visible list, by what they say: "<list>#<row>" names one.
    QAbstractItemView* list(const QString& key) { return visible<QAbstractItemView>(key); }
    // Reads the model, so rows scrolled out of sight are included. A list that is not visible
    // gives no texts, the same as an empty one.
    QStringList rowTexts(const QString& key) {
        QStringList texts;
        if (QAbstractItemView* view = list(key)) {
            for (int row = 0; row < view->model()->rowCount(); ++row) texts << view->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
        }
        return texts;
    }
    // The address of the ticket's row, once the list shows it.
    QString ticketRow(int id) {
        const QStringList texts = rowTexts(QStringLiteral("ticket-list"));
        for (qsizetype row = 0; row < texts.size(); ++row) {
            // The number has to be a whole line of the row's text, so looking for #1 does not find
            // #12.
            if (texts[row].split(QLatin1Char('\n')).contains(QStringLiteral("#%1").arg(id))) return QStringLiteral("ticket-list#%1").arg(row);
        }
        return {};
    }
    // Takes "ticket-list#0" apart into the list's name and row 0. A hidden list or a row past the
    // end also gives false, so show the list before relying on a false result.
    bool rowUnread(const QString& address) {
        const qsizetype hash = address.indexOf(QLatin1Char('#'));
        const QStringList texts = rowTexts(address.left(hash));
        const int row = address.mid(hash + 1).toInt();
        return row < texts.size() && texts[row].startsWith(QStringLiteral("Unread\n"));
    }
    // Scrolls the addressed row into view and clicks it as a person would.
    void clickRowWhenShown(const QString& address) {
        const qsizetype hash = address.indexOf(QLatin1Char('#'));
        ASSERT_TRUE(waitShown(address.left(hash))) << address.toStdString() << " never showed";
        QAbstractItemView* view = list(address.left(hash));
        const QModelIndex index = view->model()->index(address.mid(hash + 1).toInt(), 0);
        ASSERT_TRUE(index.isValid()) << address.toStdString();
        // visualRect() is measured in the viewport, so the row has to be scrolled in and the
        // pending events handled before its centre is a point that can be clicked.
        view->scrollTo(index);
        QApplication::processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // The click gives the editor the focus, as it would for a person. The editor must not be null,
    // so callers wait for the field first.
    void typeInto(QWidget* editor, const QString& text) {
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        QTest::keyClicks(editor, text);
    }
};

TEST_F(SupportRoadTest, ANewTicketIsAnsweredByStaffAndReadAndTheNoticesAreMarkedRead) {
    backend.addNotice(QStringLiteral("Maintenance"), QStringLiteral("Frankfurt restarts tonight."));
    openWindow();
    // The ticket is later looked up in the first account, so that account has to exist before
    // going on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.accounts().empty(); }, kRoadTimeoutMs)) << "no silent guest account";

    // The profile's bell announces the two unread notices once.
    clickWhenShown(QStringLiteral("tab-button-2"));
    ASSERT_TRUE(waitShown(QStringLiteral("notice-popup-dialog"))) << "no pop-up for the unread notices";
    EXPECT_TRUE(visible(QStringLiteral("notice-popup-more-unread")));
    clickWhenShown(QStringLiteral("notice-popup-close-button"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible(QStringLiteral("notice-popup-dialog")); }, kRoadTimeoutMs));
    // Closing the pop-up does not mark the notices as read: the badge must still be there.
    ASSERT_TRUE(waitShown(QStringLiteral("notice-unread-badge")));

    clickWhenShown(QStringLiteral("profile-support-entry"));
    ASSERT_TRUE(waitAlone(QStringLiteral("support-tickets-screen")));
    clickWhenShown(QStringLiteral("support-tab-bar"), 0.75);
    ASSERT_TRUE(waitShown(QStringLiteral("support-subject-field")));
    // The named subject field is a wrapper around the line edit, whereas the message field takes
    // the keys itself.
    typeInto(visible(QStringLiteral("support-subject-field"))->findChild<QLineEdit*>(), QStringLiteral("Cannot reach Osaka"));
    typeInto(visible(QStringLiteral("support-message-field")), QStringLiteral("Every server in Osaka times out since this morning."));
    clickWhenShown(QStringLiteral("support-submit-button"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.accounts().begin()->second.tickets.empty(); }, kRoadTimeoutMs));
    const nlohmann::ordered_json& ticket = backend.accounts().begin()->second.tickets.front();
    EXPECT_EQ(ticket["subject"], "Cannot reach Osaka");
    // The backend gave out this number; it is what finds the ticket's row from here on.
    const int id = ticket["id"].get<int>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ticketRow(id).isEmpty(); }, kRoadTimeoutMs));
    const QString row = ticketRow(id);

    // The staff's answer arrives with the next load of the list.
    clickWhenShown(QStringLiteral("support-refresh-button"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowUnread(row); }, kRoadTimeoutMs)) << "the staff's answer never marked the ticket";
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_support_unread.png"));
    clickWhenShown(QStringLiteral("support-back-button"));
    ASSERT_TRUE(waitShown(QStringLiteral("profile-support-unread"))) << "the profile's entry does not show the answer";
    // The page that is leaving must be gone before another of the same name opens, or a lookup by
    // name could find the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChildren<QWidget*>(QStringLiteral("support-tickets-screen")).isEmpty(); }, kRoadTimeoutMs));

    clickWhenShown(QStringLiteral("profile-support-entry"));
    ASSERT_TRUE(waitAlone(QStringLiteral("support-tickets-screen")));
    // The reopened list has to show the ticket at the same address before that row is clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticketRow(id) == row; }, kRoadTimeoutMs));
    clickRowWhenShown(row);
    ASSERT_TRUE(waitShown(QStringLiteral("message-bubble-staff")));
    // Gives the transition time to end, so the picture shows the page at rest.
    QTest::qWait(400);
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_support_conversation.png"));
    clickWhenShown(QStringLiteral("support-back-button"));
    // rowUnread() is also false while the list is hidden, so the check below means something only
    // once the list is back.
    ASSERT_TRUE(waitShown(QStringLiteral("ticket-list")));
    EXPECT_FALSE(rowUnread(row)) << "opening the conversation marks it seen";
    clickWhenShown(QStringLiteral("support-back-button"));
    ASSERT_TRUE(waitShown(QStringLiteral("profile-support-entry")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visible(QStringLiteral("profile-support-unread")); }, kRoadTimeoutMs));

    // The cards' "Unread" chips, on the notices page only: the word after a card's title.
    const auto unreadChips = [&] {
        // Minus one keeps a missing list apart from a list without chips; otherwise the wait for
        // zero could succeed with no page shown.
        if (!list(QStringLiteral("notice-list"))) return qsizetype(-1);
        const QStringList cards = rowTexts(QStringLiteral("notice-list"));
        // A card reading "Maintenance", then "Unread", counts. value(1) gives an empty string for
        // a card of one line. On tickets the word comes first, which is why rowUnread() does not
        // fit here.
        return std::count_if(cards.begin(), cards.end(), [](const QString& card) { return card.split(QLatin1Char('\n')).value(1) == QStringLiteral("Unread"); });
    };
    clickWhenShown(QStringLiteral("notice-bell-button"));
    ASSERT_TRUE(waitAlone(QStringLiteral("notices-page")));
    ASSERT_TRUE(waitShown(QStringLiteral("notice-mark-all-read")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreadChips() == 2; }, kRoadTimeoutMs));
    clickWhenShown(QStringLiteral("notice-mark-all-read"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreadChips() == 0; }, kRoadTimeoutMs));
    // One request covers both notices; a request for each would go elsewhere or raise the count.
    EXPECT_EQ(service.requestsTo({"POST", "/v1/notices/read-all"}).size(), 1u);
    QTest::qWait(400);
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_support_notices.png"));
    clickWhenShown(QStringLiteral("notice-back-button"));
    ASSERT_TRUE(waitShown(QStringLiteral("notice-bell-button")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visible(QStringLiteral("notice-unread-badge")); }, kRoadTimeoutMs)) << "the badge stayed";
}

}  // namespace
}  // namespace qm::test
