/*
 * Drives the share bonus sheet inside the whole app against the demo backend, from opening it to
 * the claim that follows a share. Each test signs in, opens a page, shows the sheet, picks a way
 * to share and then waits for the message the user would see. The system way goes through a second
 * sheet, while Telegram and WhatsApp open a web address that a recorder catches. The outcome is
 * read from three places: the shared completed flag, the claim requests the service received and
 * the message on screen.
 */
#include "app/community/share_bonus_sheet.h"
#include "app/community/share_completed_flag.h"
#include "platform/sharing/share_sheet.h"
#include "tests/app/community/app_root_fixture.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

namespace qm::test {
namespace {

// Stands in for the desktop's browser: records what the app asks it to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Qt calls this by its name, given as text to setUrlHandler, so it has to stay a slot that
    // takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};

class ShareBonusSheetTest : public AppRootFixture {
protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        // The flag is shared by the whole process, so it is cleared before and after each test
        // lest one share leak into the next.
        shareCompletedFlag = false;
    }

    // Signs a user in (with or without a referral code of its own) and opens a page.
    void start(bool withCode = true) {
        account = &backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
        // Cleared before the login, so the app signs in to an account that has no code.
        if (!withCode) account->referralCode.clear();
        ASSERT_EQ(drive(api->login(QStringLiteral("ada@example.test"), QStringLiteral("secret")))["code"], 0);
        ASSERT_EQ(go(QStringLiteral("/wallet")), QStringLiteral("/wallet"));
    }

    void TearDown() override {
        // The handler is registered for the whole process but the recorder goes away with the
        // test, so the registration has to end first.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        shareCompletedFlag = false;
        AppRootFixture::TearDown();
    }

    void openSheet(const Json& bonus, bool withCode = true) {
        start(withCode);
        showShareBonusSheet(page(), bonus);
        settleUi();
        ASSERT_TRUE(topModal());
        ASSERT_EQ(topModal()->content()->objectName(), QStringLiteral("share-bonus-sheet"));
    }

    // A failed assertion leaves only this helper; the calling test runs on.
    void press(QWidget* in, const char* name) {
        auto* target = in->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(target) << name;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Presses share and waits for the system share sheet to open.
    void shareThroughSystem() {
        press(topModal(), "share-bonus-share");
        // The top modal is looked up anew in each round: the bonus sheet makes way for the
        // system's sheet, and in between there may be none.
        ASSERT_TRUE(runUntil([&] { return topModal() && topModal()->content()->objectName() == QStringLiteral("share-sheet"); }));
    }

    std::size_t claims() const { return requestsTo("POST", "/v1/bonus"); }

    QString expectedMessage() const {
        const QString code = account->referralCode;
        // One arg call fills all three places, since it replaces each occurrence of %1.
        return QStringLiteral("Use my referral code %1: download directly from https://go.demo.test/18978220/%1 or check "
                              "official website https://quillmoor.example.invalid/r/%1")
            .arg(code);
    }

    DemoBackend::Account* account = nullptr;
    UrlRecorder browser;
};

TEST_F(ShareBonusSheetTest, SystemShareDoneSetsTheFlagAndClaims) {
    openSheet({{"name", "share_bonus"}, {"days", 1}});
    EXPECT_EQ(topModal()->content()->findChild<QLabel*>(QStringLiteral("share-bonus-title"))->text(), QStringLiteral("Share via"));
    shareThroughSystem();
    // Copying the message counts as a completed share.
    press(topModal(), "share-sheet-copy");
    ASSERT_TRUE(runUntil([&] { return claims() == 1 && messageShown() == QStringLiteral("Bonus claimed successfully!"); }));
    EXPECT_TRUE(shareCompletedFlag);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expectedMessage());
    // The claim sends the bonus name alone; the days given to the sheet are not part of it.
    EXPECT_EQ(service.requestsTo({"POST", QStringLiteral("/v1/bonus")}).front().json(), Json({{"name", "share_bonus"}}));
}

TEST_F(ShareBonusSheetTest, SystemShareDismissedNeitherFlagsNorClaims) {
    openSheet({{"name", "share_bonus"}});
    shareThroughSystem();
    press(topModal(), "share-sheet-cancel");
    // No event tells that a claim was not made, so a longer settling gives a wrong one time to
    // arrive before the count is checked.
    settleUi(40);
    EXPECT_FALSE(shareCompletedFlag);
    EXPECT_EQ(claims(), 0u);
}

TEST_F(ShareBonusSheetTest, SystemShareThatCannotTellCountsAsDone) {
    openSheet(Json::object());
    shareThroughSystem();
    // Unlike the cancel button, which is a clear no, a sheet that vanishes leaves the result
    // unknown, and that is taken as shared.
    delete topModal();  // the sheet's window went away without an answer
    ASSERT_TRUE(runUntil([&] { return messageShown() == QStringLiteral("Bonus claimed successfully!"); }));
    EXPECT_EQ(claims(), 1u);
    EXPECT_TRUE(shareCompletedFlag);
    EXPECT_EQ(service.requestsTo({"POST", QStringLiteral("/v1/bonus")}).front().json(), Json({{"name", "share_bonus"}}))
        << "a bonus map without a name claims the share bonus";
}

TEST_F(ShareBonusSheetTest, TelegramOpensItsShareAddressWithEncodedValues) {
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    openSheet({{"name", "share_bonus"}});
    auto* telegram = topModal()->content()->findChild<QWidget*>(QStringLiteral("share-target-2"));
    QTest::mouseClick(telegram, Qt::LeftButton, {}, telegram->rect().center());
    // Checked before the share is pressed, because the sheet is gone afterwards.
    EXPECT_EQ(static_cast<ShareBonusSheet*>(topModal()->content())->selectedIndex(), 2);
    press(topModal(), "share-bonus-share");
    ASSERT_TRUE(runUntil([&] { return messageShown() == QStringLiteral("Bonus claimed successfully!"); }));
    EXPECT_EQ(claims(), 1u);
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl opened = browser.opened.front();
    EXPECT_EQ(opened.host(), QStringLiteral("t.me"));
    EXPECT_EQ(opened.path(), QStringLiteral("/share/url"));
    const QString query = opened.query(QUrl::FullyEncoded);
    // Compared in encoded form, as the address inside the query must have its colon and slashes
    // escaped to be one value. The text is compared decoded below, so it must come back letter for
    // letter.
    EXPECT_TRUE(query.startsWith(QStringLiteral("url=https%3A%2F%2Fgo.demo.test%2F18978220%2F") + account->referralCode + QStringLiteral("&text=")))
        << query.toStdString();
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), expectedMessage());
    EXPECT_TRUE(shareCompletedFlag);
    EXPECT_FALSE(topModal()) << "the sheet closed itself before it shared";
}

TEST_F(ShareBonusSheetTest, WhatsAppOpensItsLinkWithTheMessage) {
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    openSheet({{"name", "share_bonus"}});
    press(topModal()->content(), "share-target-1");
    press(topModal(), "share-bonus-share");
    ASSERT_TRUE(runUntil([&] { return messageShown() == QStringLiteral("Bonus claimed successfully!"); }));
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl opened = browser.opened.front();
    EXPECT_EQ(opened.host(), QStringLiteral("wa.me"));
    // WhatsApp gets a single text value; the download address travels inside the message.
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), expectedMessage());
    EXPECT_EQ(claims(), 1u);
    EXPECT_TRUE(shareCompletedFlag);
}

TEST_F(ShareBonusSheetTest, ARefusedClaimSaysSoAndKeepsTheShareCounted) {
    // The service answers with a refusal and words of its own, but the user sees the app's general
    // text. The flag stays set because the share itself did happen.
    service.on({"POST", "/v1/bonus"}, FakeService::json(1, QStringLiteral("Bonus already claimed")));
    openSheet({{"name", "share_bonus"}});
    shareThroughSystem();
    press(topModal(), "share-sheet-copy");
    ASSERT_TRUE(runUntil([&] { return messageShown() == QStringLiteral("Failed to claim bonus. Please try again."); }))
        << messageShown().toStdString();
    EXPECT_TRUE(shareCompletedFlag);
}

TEST_F(ShareBonusSheetTest, WithoutACodeTheSheetClosesAndNothingIsShared) {
    openSheet({{"name", "share_bonus"}}, false);
    press(topModal(), "share-bonus-share");
    // Waits for any message, so a wrong one shows up in the comparison below and not as a bare
    // timeout.
    ASSERT_TRUE(runUntil([&] { return !messageShown().isEmpty(); }));
    EXPECT_EQ(messageShown(), QStringLiteral("Could not load your referral code. Please try again."));
    settleUi();
    EXPECT_FALSE(topModal());
    EXPECT_EQ(claims(), 0u);
    EXPECT_FALSE(shareCompletedFlag);
}

}  // namespace
}  // namespace qm::test

#include "share_bonus_sheet_test.moc"
