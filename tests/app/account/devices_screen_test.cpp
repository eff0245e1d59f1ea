/*
 * Runs the devices screen against the demo backend with two computers signed in to one account:
 * this one and a second whose name contains markup. open() pushes the screen over /profile and
 * waits for both cards, after which the tests open a card's sheet, copy a serial, remove a device
 * or make the list request fail. Cards are found by object name and counted only while visible, so
 * the count follows what the user sees.
 */
#include "app/account/devices_screen.h"
#include "tests/app/account/page_fixture.h"

#include "platform/toolkit/ui/clipboard.h"
#include "platform/toolkit/ui/modal_overlay.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class DevicesScreenTest : public AccountPageFixture {
protected:
    std::vector<std::pair<QString, RouteBuilder>> screens() override {
        return {{QStringLiteral("/device"), [](const ui::RouteState&) -> ui::Page* { return new DevicesScreen; }}};
    }

    void SetUp() override {
        AccountPageFixture::SetUp();
        auto& account = signedIn();
        // A second computer signed in to the same account.
        backend->signIn(account, QStringLiteral("ABCD1234EFGH"));
        for (auto& device : account.devices) {
            if (device["serial"] == "ABCD1234EFGH") {
                // Markup in the name tells plain text from rich text: a label guessing its format
                // would show laptop in bold and lose the tags.
                device["name"] = "Work <b>laptop</b>";
                device["system"] = "MacOS";
            }
        }
    }

    void open() {
        // Going to /profile first gives the back button a page to return to.
        go(QStringLiteral("/profile"));
        detach(router->push(QStringLiteral("/device")), "push");
        ASSERT_TRUE(waitUntil([&] { return cards().size() == 2; }));
        settleUi(80, 20ms);  // the cards' entry run
    }
    QList<QWidget*> cards() const {
        QList<QWidget*> shown;
        for (QWidget* card : root->findChildren<QWidget*>())
            if (card->objectName().startsWith(QLatin1String("device-card-")) && card->isVisible()) shown << card;
        return shown;
    }
    // Returns null when no visible card has that exact name, which click() reports as a failure.
    QWidget* cardNamed(const QString& name) const {
        for (QWidget* card : cards()) {
            if (auto* label = card->findChild<QLabel*>(QStringLiteral("device-name")); label && label->text() == name) return card;
        }
        return nullptr;
    }
    bool sheetOpen() const { return !ui::OverlayHost::of(root.get())->modals().isEmpty(); }
};

TEST_F(DevicesScreenTest, CountAgainstTheLimitAndThisComputerMarked) {
    open();
    EXPECT_EQ(findVisible<QLabel>(QStringLiteral("device-count"))->text(), QStringLiteral("2 / 3"));
    QWidget* work = cardNamed(QStringLiteral("Work <b>laptop</b>"));
    ASSERT_TRUE(work) << "a device's name is shown as the text it is";
    EXPECT_EQ(work->findChild<QLabel*>(QStringLiteral("device-name"))->textFormat(), Qt::PlainText);
    EXPECT_FALSE(work->findChild<QWidget*>(QStringLiteral("device-current-badge")));
    int current = 0;
    // Exactly one badge among all cards: this computer is marked and no other is.
    for (QWidget* card : cards()) current += card->findChild<QWidget*>(QStringLiteral("device-current-badge")) ? 1 : 0;
    EXPECT_EQ(current, 1);
}

TEST_F(DevicesScreenTest, ThisComputerOnlyClosesItsSheet) {
    open();
    QWidget* own = nullptr;
    for (QWidget* card : cards())
        if (card->findChild<QWidget*>(QStringLiteral("device-current-badge"))) own = card;
    ASSERT_TRUE(own);
    // A card opens from the keyboard as from the pointer.
    own->setFocus();
    QTest::keyClick(own, Qt::Key_Return);
    settleUi(30, 20ms);
    ASSERT_TRUE(sheetOpen());
    EXPECT_TRUE(findVisible(QStringLiteral("device-sheet-close")));
    // Looked up directly, since find() and findVisible() record a failure when nothing matches,
    // and here nothing should.
    EXPECT_TRUE(root->findChildren<QWidget*>(QStringLiteral("device-sheet-remove")).isEmpty());
    click(findVisible(QStringLiteral("device-sheet-close")));
    settleUi(30, 20ms);
    EXPECT_FALSE(sheetOpen());
}

TEST_F(DevicesScreenTest, OtherDeviceShowsItsMaskedSerialCopiesItWholeAndIsRemoved) {
    open();
    click(cardNamed(QStringLiteral("Work <b>laptop</b>")));
    settleUi(30, 20ms);
    ASSERT_TRUE(sheetOpen());
    // The mask keeps the first and last four characters of ABCD1234EFGH and hides the 1234 between
    // them.
    EXPECT_EQ(findVisible<QLabel>(QStringLiteral("device-serial"))->text(), QStringLiteral("ABCD••••EFGH"));
    click(findVisible(QStringLiteral("device-serial-copy")));
    EXPECT_EQ(ui::Clipboard::text(), QStringLiteral("ABCD1234EFGH"));
    click(findVisible(QStringLiteral("device-sheet-remove")));
    ASSERT_TRUE(messageShown(QStringLiteral("Device removed successfully")));
    EXPECT_EQ(requestsUnder("DELETE", "/v1/device/ABCD1234EFGH"), 1u);
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 1; }));
    EXPECT_EQ(findVisible<QLabel>(QStringLiteral("device-count"))->text(), QStringLiteral("1 / 3"));
    settleUi(40, 20ms);
    click(findVisible(QStringLiteral("back-circle-button")));
    settleUi(40, 20ms);
    EXPECT_EQ(router->location(), QStringLiteral("/profile"));
}

TEST_F(DevicesScreenTest, FailedLoadOffersARetry) {
    open();
    // Replaced only after open(), whose own load must succeed; the refresh then gets the 500,
    // whose text becomes the error on the page.
    service.on(Route{"POST", QStringLiteral("/v1/device")}, FakeService::json(500, QStringLiteral("Devices are resting")));
    click(findVisible(QStringLiteral("devices-refresh")));
    ASSERT_TRUE(waitUntil([&] { return root->findChild<QWidget*>(QStringLiteral("devices-retry")) != nullptr; }));
    EXPECT_EQ(findVisible<QLabel>(QStringLiteral("devices-error"))->text(), QStringLiteral("Devices are resting"));
    // Hands the route back to the backend, so the retry gets the two devices again.
    service.on(Route{"POST", QStringLiteral("/v1/device")}, [this](const RecordedRequest& request) { return backend->answer(request); });
    click(findVisible(QStringLiteral("devices-retry")));
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 2; }));
}

TEST_F(DevicesScreenTest, Screenshots) {
    open();
    shootAllLooks(QStringLiteral("devices"));
    // shootAllLooks() ends in the light theme at 1280 by 800, so the sheet opens at the desktop
    // size and is then resized through the rest.
    click(cardNamed(QStringLiteral("Work <b>laptop</b>")));
    shootAllLooks(QStringLiteral("devices_details"));
}

}  // namespace
}  // namespace qm::test
