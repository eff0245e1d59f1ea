/*
 * Runs the notices page in the app as a signed-in user: marking notices read, scrolling, failed
 * loads, publishing as an administrator, and appearance. A test prepares its notices, records how
 * many list requests were made so far and then opens the page, which counts as open only after a
 * newer request has finished. Cards are rows of a list model and not widgets of their own, so the
 * tests find them by notice id and tap them by row or by position.
 */
#include "app/community/notices_page.h"
#include "tests/app/community_support/community_fixture.h"

#include "platform/toolkit/ui/text_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class NoticesPageTest : public CommunityFixture {
protected:
    void SetUp() override {
        CommunityFixture::SetUp();
        // Signing in needs the app that the base set-up builds, so it comes second. The pointer
        // leads to the backend's own account record, which lets a test change the role there.
        account = &userSignedIn();
    }

    void openNotices() {
        // Leaves any notices page from an earlier call first, so the push below builds a new one.
        root->router()->go(QStringLiteral("/dashboard"));
        settleUi();
        detach(root->router()->push(QStringLiteral("/notices")), "test push");
        // Waits until the page is visible, the transition is over, a new list request was made and
        // loading has ended. Without the request count the wait could end before loading had even
        // begun, when the provider is not loading yet.
        ASSERT_TRUE(settleUntil([this] {
            return page() && page()->isVisible() && !root->router()->isTransitioning() && requestsTo("GET", "/v1/notices") > loadsBefore &&
                   !provider().isLoadingNotices();
        }));
        settleUi(4);
    }

    NoticesPage* page() const { return root->findChild<NoticesPage*>(); }
    QStringList noticeIds() { return [this] { QStringList ids; for (const Notice& n : provider().notices()) ids << n.id; return ids; }(); }
    const ItemListModel<NoticeCardData>& cards() const {
        // The cast is not checked at run time, so this may be called only while the page is open
        // and its list has this kind of model.
        return *static_cast<const ItemListModel<NoticeCardData>*>(find<RowList>(QStringLiteral("notice-list"))->model());
    }
    // The notice's card in the list, or -1.
    int card(const QString& id) const {
        for (int i = 0; i < cards().rowCount(); ++i) {
            if (cards().at(i).id == id) return i;
        }
        return -1;
    }
    // Empty when the notice has no card at all, so unreadChip() is false for a missing notice as
    // well as for a read one.
    QRect unreadChipRect(const QString& id) const {
        return card(id) < 0 ? QRect() : find<RowList>(QStringLiteral("notice-list"))->targetRect(card(id), QStringLiteral("unread"));
    }
    bool unreadChip(const QString& id) const { return !unreadChipRect(id).isEmpty(); }

    void makeAdmin() {
        account->role = QStringLiteral("admin");
        // The role was changed only on the backend; the app learns of it when it fetches the
        // account again.
        drive(provider().refreshAccount());
        settleUi();
    }

    DemoBackend::Account* account = nullptr;
    // Must be set just before openNotices(). An older value would let requests made earlier count
    // as the page's own load.
    std::size_t loadsBefore = 0;
};

TEST_F(NoticesPageTest, TappingANoticeMarksItReadOnceAndMarkAllClearsTheRest) {
    backend->addNotice(QStringLiteral("Maintenance"), QStringLiteral("Tonight at 02:00."));
    backend->addNotice(QStringLiteral("New zone"), QStringLiteral("Osaka is open."));
    loadsBefore = requestsTo("GET", "/v1/notices");
    openNotices();
    const QStringList ids = noticeIds();
    ASSERT_EQ(ids.size(), 3);
    for (const QString& id : ids) EXPECT_TRUE(card(id) >= 0 && unreadChip(id)) << id.toStdString();
    EXPECT_FALSE(find(QStringLiteral("notice-compose-button"))) << "only administrators publish";
    ASSERT_TRUE(find(QStringLiteral("notice-mark-all-read")));

    const QString first = ids[0];
    const Route read{"POST", QStringLiteral("/v1/notices/") + first + QStringLiteral("/read")};
    tapRow(QStringLiteral("notice-list"), card(first));
    ASSERT_TRUE(settleUntil([&] { return !unreadChip(first); }));
    EXPECT_EQ(service.requestsTo(read).size(), 1u);
    tapRow(QStringLiteral("notice-list"), card(first));
    EXPECT_EQ(service.requestsTo(read).size(), 1u) << "a read notice sends nothing";

    // The "Unread" chip is part of the card's one tap target.
    const QString second = ids[1];
    // The rectangle is in the viewport's coordinates, so the click goes to the viewport and not to
    // the list widget around it.
    QTest::mouseClick(find<RowList>(QStringLiteral("notice-list"))->viewport(), Qt::LeftButton, {}, unreadChipRect(second).center());
    ASSERT_TRUE(settleUntil([&] { return !unreadChip(second); }));
    EXPECT_EQ(service.requestsTo(Route{"POST", QStringLiteral("/v1/notices/") + second + QStringLiteral("/read")}).size(), 1u);

    // Two of the three notices are read by now. One request covers what is left, and the button
    // disappears once nothing is unread.
    tap(find(QStringLiteral("notice-mark-all-read")));
    ASSERT_TRUE(settleUntil([&] { return !find(QStringLiteral("notice-mark-all-read")); }));
    EXPECT_EQ(requestsTo("POST", "/v1/notices/read-all"), 1u);
    for (const QString& id : ids) EXPECT_FALSE(unreadChip(id)) << id.toStdString();
    EXPECT_EQ(provider().unreadNoticeCount(), 0);
}

// Before, the header stood fixed above the cards while they scrolled under it.
TEST_F(NoticesPageTest, HeaderScrollsWithTheCards) {
    for (int i = 0; i < 12; ++i) backend->addNotice(QStringLiteral("Notice %1").arg(i), QStringLiteral("Zone %1 restarts tonight.").arg(i));
    loadsBefore = requestsTo("GET", "/v1/notices");
    openNotices();
    auto* list = find<RowList>(QStringLiteral("notice-list"));
    ASSERT_TRUE(list && find(QStringLiteral("notices-header")));
    // Measured from the app's root and not from the header's parent, so the position changes when
    // the list moves the header.
    const auto headerTop = [this] { return find(QStringLiteral("notices-header"))->mapTo(root.get(), QPoint()).y(); };
    const int before = headerTop();
    QScrollBar* bar = list->verticalScrollBar();
    // A scroll bar limits its value to its maximum, so with less than 100 to scroll the header
    // would move by less than the test expects.
    ASSERT_GT(bar->maximum(), 100) << "twelve cards outgrow the window";
    bar->setValue(100);
    settleUi();
    EXPECT_EQ(headerTop(), before - 100);
    EXPECT_TRUE(find(QStringLiteral("notice-back-button"))->isVisible());
}

TEST_F(NoticesPageTest, FirstLoadFailsQuietlyARefreshSaysSo) {
    // Set up before the page opens, so the first load already gets the 500, and the later refresh
    // gets the same answer.
    service.on(Route{"GET", QStringLiteral("/v1/notices")}, FakeService::json(500, QStringLiteral("Internal Server Error")));
    loadsBefore = requestsTo("GET", "/v1/notices");
    openNotices();
    settleUi();
    EXPECT_TRUE(shownMessage().isEmpty());
    // The argument marks this load as a refresh; the same failure that stayed silent before now
    // has to show a message.
    detach(page()->loadNoticesPage(true), "test refresh");
    ASSERT_TRUE(settleUntil([&] { return !shownMessage().isEmpty(); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Unable to refresh notices."));
}

TEST_F(NoticesPageTest, ComposeChecksLengthsOnSendAndPublishesTheTrimmedTexts) {
    // Only administrators get the compose button, so the role has to change before the page is
    // opened.
    makeAdmin();
    loadsBefore = requestsTo("GET", "/v1/notices");
    openNotices();
    auto* compose = find(QStringLiteral("notice-compose-button"));
    ASSERT_TRUE(compose);

    tap(compose);
    ASSERT_EQ(modals().size(), 1);
    tap(find(QStringLiteral("notice-compose-cancel")));
    ASSERT_TRUE(settleUntil([&] { return modals().isEmpty(); }));
    EXPECT_EQ(requestsTo("POST", "/v1/admin/notices"), 0u);
    EXPECT_TRUE(shownMessage().isEmpty()) << "cancel shows nothing";

    tap(find(QStringLiteral("notice-compose-button")));
    auto* title = find<ui::TextField>(QStringLiteral("notice-compose-title"));
    auto* content = find<QPlainTextEdit>(QStringLiteral("notice-compose-content"));
    ASSERT_TRUE(title && content);
    title->editor()->setFocus();
    // Long enough as typed, but one character short once trimmed: 4 for the title and, below, 9
    // for the message. Both fields therefore show the hint and the dialog stays open.
    QTest::keyClicks(title->editor(), QStringLiteral("  abcd  "));
    content->setFocus();
    QTest::keyClicks(content, QStringLiteral(" 123456789 "));
    tap(find(QStringLiteral("notice-compose-submit")));
    const QString hint = QStringLiteral("Use 5–100 characters for the title and at least 10 for the message.");
    EXPECT_EQ(title->errorText(), hint);
    EXPECT_EQ(find<QLabel>(QStringLiteral("notice-compose-content-error"))->text(), hint);
    EXPECT_EQ(modals().size(), 1);

    title->editor()->setFocus();
    // The character lands after the trailing spaces, which now count as inner ones: "  abcd  e" is
    // trimmed to "abcd  e" with 7 characters, and the message to "123456789 0" with 11.
    QTest::keyClicks(title->editor(), QStringLiteral("e"));
    QTest::keyClicks(content, QStringLiteral("0"));
    tap(find(QStringLiteral("notice-compose-submit")));
    ASSERT_TRUE(settleUntil([&] { return shownMessage() == QStringLiteral("Notice sent to all users."); }));
    const auto sent = service.requestsTo(Route{"POST", QStringLiteral("/v1/admin/notices")});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().json()["title"], "abcd  e");
    EXPECT_EQ(sent.front().json()["content"], "123456789 0");
    // One notice was there from the start, so the published one makes two.
    ASSERT_TRUE(settleUntil([&] { return provider().notices().size() == 2; })) << "the provider reloads after publishing";
}

TEST_F(NoticesPageTest, Looks) {
    makeAdmin();
    backend->addNotice(QStringLiteral("Scheduled maintenance"),
                       QStringLiteral("Servers in Frankfurt restart tonight at 02:00 UTC.\n<b>Not bold</b>: notices are plain text."));
    backend->addNotice(QStringLiteral("Osaka is open"), QStringLiteral("A new zone with 12 servers."));
    // The list has to be loaded before first() can be used on it. Marking one notice read puts
    // both read and unread cards in the pictures.
    drive(provider().loadNotices());
    drive(provider().markNoticeRead(provider().notices().first().id));
    for (const auto& [look, mode] : {std::pair{"light", ThemeMode::light}, std::pair{"dark", ThemeMode::dark}}) {
        useTheme(mode);
        for (const auto& [size, width] : {std::pair{"narrow", 390}, std::pair{"wide", 1280}}) {
            setSize(width, 844);
            // Taken again for each of the four pictures, because every opening adds a request and
            // an old count would satisfy the wait too early.
            loadsBefore = requestsTo("GET", "/v1/notices");
            openNotices();
            EXPECT_FALSE(isBlank(render(*root, QStringLiteral("notices_%1_%2").arg(QLatin1String(look), QLatin1String(size)))));
        }
    }
}

}  // namespace
}  // namespace qm::test
