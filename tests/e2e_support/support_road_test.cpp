#include "support/render.h"
#include "tests/e2e/host_window_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

namespace qm::test {
namespace {

class SupportRoadTest : public HostWindowFixture {
protected:
    // Waits until the page of that name is the only one: a page that is leaving stays on
    // screen during its transition, and a press on it would reach a closed page.
    bool waitAlone(const QString& page) {
        return QTest::qWaitFor([&] { return window->findChildren<QWidget*>(page).size() == 1 && visible(page); }, kRoadTimeoutMs);
    }

    void typeInto(QWidget* editor, const QString& text) {
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        QTest::keyClicks(editor, text);
    }
};

TEST_F(SupportRoadTest, ANewTicketIsAnsweredByStaffAndReadAndTheNoticesAreMarkedRead) {
    backend.addNotice(QStringLiteral("Maintenance"), QStringLiteral("Frankfurt restarts tonight."));
    openWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.accounts().empty(); }, kRoadTimeoutMs)) << "no silent guest account";

    // The profile's bell announces the two unread notices once.
    clickWhenShown(QStringLiteral("tab-button-2"));
    ASSERT_TRUE(waitShown(QStringLiteral("notice-popup-dialog"))) << "no pop-up for the unread notices";
    EXPECT_TRUE(visible(QStringLiteral("notice-popup-more-unread")));
    clickWhenShown(QStringLiteral("notice-popup-close-button"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible(QStringLiteral("notice-popup-dialog")); }, kRoadTimeoutMs));
    ASSERT_TRUE(waitShown(QStringLiteral("notice-unread-badge")));

    clickWhenShown(QStringLiteral("profile-support-entry"));
    ASSERT_TRUE(waitAlone(QStringLiteral("support-tickets-screen")));
    clickWhenShown(QStringLiteral("support-tab-bar"), 0.75);
    ASSERT_TRUE(waitShown(QStringLiteral("support-subject-field")));
    typeInto(visible(QStringLiteral("support-subject-field"))->findChild<QLineEdit*>(), QStringLiteral("Cannot reach Osaka"));
    typeInto(visible(QStringLiteral("support-message-field")), QStringLiteral("Every server in Osaka times out since this morning."));
    clickWhenShown(QStringLiteral("support-submit-button"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.accounts().begin()->second.tickets.empty(); }, kRoadTimeoutMs));
    const nlohmann::ordered_json& ticket = backend.accounts().begin()->second.tickets.front();
    EXPECT_EQ(ticket["subject"], "Cannot reach Osaka");
    const QString row = QStringLiteral("ticket-row-%1").arg(ticket["id"].get<int>());
    ASSERT_TRUE(waitShown(row));

    // The staff's answer arrives with the next load of the list.
    clickWhenShown(QStringLiteral("support-refresh-button"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(row) && visible(QStringLiteral("ticket-unread-dot"), visible(row)); }, kRoadTimeoutMs))
        << "the staff's answer never marked the ticket";
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_support_unread.png"));
    clickWhenShown(QStringLiteral("support-back-button"));
    ASSERT_TRUE(waitShown(QStringLiteral("profile-support-unread"))) << "the profile's entry does not show the answer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChildren<QWidget*>(QStringLiteral("support-tickets-screen")).isEmpty(); }, kRoadTimeoutMs));

    clickWhenShown(QStringLiteral("profile-support-entry"));
    ASSERT_TRUE(waitAlone(QStringLiteral("support-tickets-screen")));
    clickWhenShown(row);
    ASSERT_TRUE(waitShown(QStringLiteral("message-bubble-staff")));
    QTest::qWait(400);
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_support_conversation.png"));
    clickWhenShown(QStringLiteral("support-back-button"));
    ASSERT_TRUE(waitShown(row));
    EXPECT_FALSE(visible(QStringLiteral("ticket-unread-dot"), visible(row))) << "opening the conversation marks it seen";
    clickWhenShown(QStringLiteral("support-back-button"));
    ASSERT_TRUE(waitShown(QStringLiteral("profile-support-entry")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visible(QStringLiteral("profile-support-unread")); }, kRoadTimeoutMs));

    // The cards' "Unread" chips, on the notices page only.
    const auto unreadChips = [&] {
        QWidget* list = visible(QStringLiteral("notice-list"));
        return list ? list->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^notice-unread-"))).size() : -1;
    };
    clickWhenShown(QStringLiteral("notice-bell-button"));
    ASSERT_TRUE(waitAlone(QStringLiteral("notices-page")));
    ASSERT_TRUE(waitShown(QStringLiteral("notice-mark-all-read")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreadChips() == 2; }, kRoadTimeoutMs));
    clickWhenShown(QStringLiteral("notice-mark-all-read"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreadChips() == 0; }, kRoadTimeoutMs));
    EXPECT_EQ(service.requestsTo({"POST", "/v1/notices/read-all"}).size(), 1u);
    QTest::qWait(400);
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_support_notices.png"));
    clickWhenShown(QStringLiteral("notice-back-button"));
    ASSERT_TRUE(waitShown(QStringLiteral("notice-bell-button")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visible(QStringLiteral("notice-unread-badge")); }, kRoadTimeoutMs)) << "the badge stayed";
}

}  // namespace
}  // namespace qm::test
