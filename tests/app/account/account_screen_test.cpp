/*
 * Drives the account page through a router and a test backend, the way a user would: by clicking
 * widgets found by object name and typing into them. Each test first establishes a session (an
 * address account, a username account or a guest), then calls open(), and then compares what the
 * page shows with the provider, the backend and the requests sent. Deleting an account is the main
 * path: password, then a mailed code if the account has an address, then back to the profile. The
 * last test takes pictures of the stages.
 */
#include "app/account/account_screen.h"
#include "app/account/code_input.h"
#include "tests/app/account/page_fixture.h"

#include "platform/toolkit/ui/clipboard.h"
#include "platform/toolkit/ui/text_field.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

// Adds to the shared page fixture the route of the page under test and helpers for the deletion
// form.
class AccountScreenTest : public AccountPageFixture {
protected:
    std::vector<std::pair<QString, RouteBuilder>> screens() override {
        return {{QStringLiteral("/user"), [](const ui::RouteState&) -> ui::Page* { return new AccountScreen; }}};
    }

    // Goes to the profile before pushing the account page, so there is a page underneath to return
    // to; the tests that leave the page expect to land on "/profile". A session must exist before
    // this is called.
    void open() {
        go(QStringLiteral("/profile"));
        detach(router->push(QStringLiteral("/user")), "push");
        settleUi(40, 20ms);
    }
    // Looked up anew on each call, because the page is created by its route and goes away when the
    // router leaves it. Null when it is not open.
    AccountScreen* page() const { return root->findChild<AccountScreen*>(); }
    // A label that is missing or hidden gives an empty text, so a comparison fails with a readable
    // message instead of dereferencing null.
    QString shownText(const char* key) const {
        auto* label = findVisible<QLabel>(QString::fromLatin1(key));
        return label ? label->text() : QString();
    }
    // ASSERT_TRUE leaves only this helper, not the calling test; the test goes on with the failure
    // recorded.
    void typePassword(const QString& password) {
        auto* field = findVisible<ui::TextField>(QStringLiteral("delete-password"));
        ASSERT_TRUE(field);
        type(field->editor(), password);
    }
    void typeCode(const QString& code) {
        auto* input = findVisible<CodeInput>(QStringLiteral("delete-code"));
        ASSERT_TRUE(input);
        // Each character goes to the box of the same position, so `code` must not be longer than
        // the number of boxes.
        for (int i = 0; i < code.size(); ++i) QTest::keyClick(input->boxes()[i], code.at(i).toLatin1());
    }
};

TEST_F(AccountScreenTest, ShowsTheAccountAndCopiesTheUnmaskedId) {
    signedIn();
    drive(provider->refreshMembership());
    open();
    EXPECT_EQ(shownText("account-name"), QStringLiteral("ada"));
    EXPECT_EQ(shownText("account-row-account"), QStringLiteral("ada@example.test"));
    // The row shows just the day, the first ten characters of a date such as
    // "2023-05-06T10:20:30Z".
    EXPECT_EQ(shownText("account-row-registered"), provider->registrationDate()->left(10));
    EXPECT_EQ(shownText("account-row-referral"), provider->referralCode());
    EXPECT_EQ(shownText("account-row-membership"), QStringLiteral("Active"));
    click(findVisible(QStringLiteral("account-row-user-id-copy")));
    // Compared with the provider's full id rather than with the text of the row, so copying a
    // masked form would fail.
    EXPECT_EQ(ui::Clipboard::text(), provider->userId());
    EXPECT_TRUE(messageShown(QStringLiteral("UID copied to clipboard")));
}

TEST_F(AccountScreenTest, UsernameAccountIsDeletedInOneStep) {
    backend->addAccount({}, QStringLiteral("adalovelace1"), QStringLiteral("secret12"));
    // Signs in through the API with the account just added; a code of 0 means the login was
    // accepted.
    ASSERT_EQ(drive(api->login(QStringLiteral("adalovelace1"), QStringLiteral("secret12")))["code"], 0);
    open();
    click(findVisible(QStringLiteral("account-delete-button")));
    settleUi(40, 20ms);
    ASSERT_TRUE(page()->deletionView());
    EXPECT_TRUE(findVisible(QStringLiteral("delete-username-notice")));
    // Clicked on purpose while the password is still empty: the button must not send anything yet.
    // The same click after typing completes the deletion with no code step.
    click(findVisible(QStringLiteral("delete-account-continue")));
    EXPECT_EQ(requestsTo("POST", "/v1/auth/delete"), 0u) << "inactive until a password is typed";
    typePassword(QStringLiteral("secret12"));
    click(findVisible(QStringLiteral("delete-account-continue")));
    ASSERT_TRUE(messageShown(QStringLiteral("Account deleted successfully")));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/profile"); }));
    EXPECT_FALSE(backend->accountByUsername(QStringLiteral("adalovelace1")));
    EXPECT_FALSE(provider->isAuthenticated());
}

// Goes through the code step twice, first with a wrong code and then with the mailed one. The
// account must still exist after the first try and be gone after the second.
TEST_F(AccountScreenTest, EmailAccountNeedsTheMailedCodeAndAWrongOneMarksTheBoxes) {
    signedIn();
    open();
    click(findVisible(QStringLiteral("account-delete-button")));
    settleUi(40, 20ms);
    EXPECT_EQ(root->findChildren<QWidget*>(QStringLiteral("delete-username-notice")).size(), 0);
    typePassword(QStringLiteral("secret"));
    click(findVisible(QStringLiteral("delete-account-continue")));
    ASSERT_TRUE(waitUntil([&] { return page()->codeStep(); }));
    settleUi(40, 20ms);
    EXPECT_EQ(shownText("delete-address"), QStringLiteral("ada@example.test"));

    // No button is pressed after typing: filling the last box submits the code.
    typeCode(QStringLiteral("000000"));
    ASSERT_TRUE(messageShown(QStringLiteral("Invalid verification code")));
    EXPECT_EQ(page()->codeError(), QStringLiteral("Invalid verification code"));
    EXPECT_TRUE(findVisible<CodeInput>(QStringLiteral("delete-code"))->hasError());
    EXPECT_TRUE(backend->accountByEmail(QStringLiteral("ada@example.test")));

    // The wrong digits are removed first, so that the next code is typed into empty boxes.
    findVisible<CodeInput>(QStringLiteral("delete-code"))->clear();
    clock.advance(1s);
    // The code is read from the test backend, which stands in for the user's mailbox.
    typeCode(backend->codeSentTo(QStringLiteral("ada@example.test")));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/profile"); }));
    EXPECT_FALSE(backend->accountByEmail(QStringLiteral("ada@example.test")));
}

TEST_F(AccountScreenTest, ShortCodeIsMarkedWithoutASendAndBackReturnsToThePassword) {
    signedIn();
    open();
    click(findVisible(QStringLiteral("account-delete-button")));
    settleUi(40, 20ms);
    typePassword(QStringLiteral("secret"));
    click(findVisible(QStringLiteral("delete-account-continue")));
    ASSERT_TRUE(waitUntil([&] { return page()->codeStep(); }));
    settleUi(40, 20ms);
    // Counted before the click and compared afterwards, so requests already made by the password
    // step do not affect the result.
    const std::size_t sent = requestsTo("POST", "/v1/auth/delete");
    click(findVisible(QStringLiteral("delete-verify")));
    EXPECT_EQ(page()->codeError(), QStringLiteral("Enter verification code"));
    EXPECT_EQ(requestsTo("POST", "/v1/auth/delete"), sent);
    // Back leaves only the code step: the deletion form stays open with the password still typed
    // in. Cancel is what closes the form.
    click(findVisible(QStringLiteral("back-circle-button")));
    settleUi(40, 20ms);
    EXPECT_FALSE(page()->codeStep());
    EXPECT_EQ(findVisible<ui::TextField>(QStringLiteral("delete-password"))->text(), QStringLiteral("secret"));
    click(findVisible(QStringLiteral("delete-account-cancel")));
    settleUi(40, 20ms);
    EXPECT_FALSE(page()->deletionView());
}

// For a guest the same button opens a warning dialog instead of the deletion form, and the session
// lasts until the dialog is confirmed.
TEST_F(AccountScreenTest, GuestIsWarnedBeforeSigningOutOnThisComputerOnly) {
    ASSERT_TRUE(drive(provider->ensureGuestAccount()));
    open();
    EXPECT_EQ(shownText("account-name"), QStringLiteral("Guest"));
    EXPECT_EQ(shownText("account-row-account"), QStringLiteral("Not available"));
    click(findVisible(QStringLiteral("account-delete-button")));
    settleUi(20, 20ms);
    EXPECT_FALSE(page()->deletionView());
    ASSERT_TRUE(findVisible(QStringLiteral("guest-sign-out-dialog")));
    EXPECT_TRUE(shownText("guest-sign-out-message").startsWith(QStringLiteral("Your data is stored on this device only.")));
    EXPECT_TRUE(provider->isAuthenticated()) << "nothing happens before the guest confirms";
    click(findVisible(QStringLiteral("guest-sign-out-confirm")));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/profile"); }));
    EXPECT_FALSE(provider->isAuthenticated());
    // Confirming must not send a DELETE for the device.
    EXPECT_EQ(requestsUnder("DELETE", "/v1/device/"), 0u)
        << "a guest's device is not revoked";
}

// The session ends through the provider, not through a click on the page, so the page has to
// notice it by itself. The location is compared with its query, which is what asks for the sign-in
// guide.
TEST_F(AccountScreenTest, SigningOutElsewhereSendsThePageToTheSignInGuide) {
    signedIn();
    open();
    drive(provider->logout(true));
    settleUi(20, 20ms);
    EXPECT_EQ(router->location(), QStringLiteral("/profile?showLoginGuide=true"));
}

// Pictures are taken at three stages: the account, the password form and the code step. The wait
// makes sure the code step is open before the last one.
TEST_F(AccountScreenTest, Screenshots) {
    signedIn();
    drive(provider->refreshMembership());
    open();
    shootAllLooks(QStringLiteral("account"));
    click(findVisible(QStringLiteral("account-delete-button")));
    shootAllLooks(QStringLiteral("account_delete"));
    typePassword(QStringLiteral("secret"));
    click(findVisible(QStringLiteral("delete-account-continue")));
    ASSERT_TRUE(waitUntil([&] { return page()->codeStep(); }));
    shootAllLooks(QStringLiteral("account_delete_code"));
}

}  // namespace
}  // namespace qm::test
