/*
 * Walks the login screen through signing in and resetting a password, against the demo backend and
 * on virtual time. The tests type into fields found by key, tap the buttons, then wait for a
 * message, a step or a route, and count the requests that reached the service. Only /login is a
 * real screen here; /dashboard and /profile are blank pages that show where the router went. The
 * submitting buttons ignore a tap that follows too soon, so a test that wants a second tap to
 * count first moves the clock on.
 */
#include "app/account/code_input.h"
#include "app/account/login_screen.h"
#include "tests/app/account/page_fixture.h"

#include "platform/toolkit/ui/text_field.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class LoginScreenTest : public AccountPageFixture {
protected:
    std::vector<std::pair<QString, RouteBuilder>> screens() override {
        return {{QStringLiteral("/login"), [](const ui::RouteState&) -> ui::Page* { return new LoginScreen; }}};
    }

    void SetUp() override {
        AccountPageFixture::SetUp();
        go(QStringLiteral("/login"));
        settleUi(50, 20ms);  // the entry animation
    }

    LoginScreen* page() const { return root->findChild<LoginScreen*>(); }
    // Null when no bar is showing or when its content is of another type.
    const MessageBarContent* shownContent() const {
        auto* host = ui::OverlayHost::of(root.get());
        ui::MessageBar* bar = host ? host->messageBars()->current() : nullptr;
        return bar ? qobject_cast<MessageBarContent*>(bar->content()) : nullptr;
    }
    // The key names the whole field, so the line edit inside it has to be fetched for typing.
    QLineEdit* editor(const char* key) const {
        auto* field = find<ui::TextField>(QString::fromLatin1(key));
        return field ? field->editor() : nullptr;
    }
    // Only fills in and taps; the answer arrives later, so the caller has to wait for it.
    void signInWith(const QString& account, const QString& password) {
        type(editor("login-account"), account);
        type(editor("login-password"), password);
        click(find(QStringLiteral("login-submit")));
    }
};

TEST_F(LoginScreenTest, InvalidFormSendsNothing) {
    click(find(QStringLiteral("login-submit")));
    EXPECT_EQ(find<ui::TextField>(QStringLiteral("login-account"))->errorText(), QStringLiteral("Please enter your email or username"));
    EXPECT_EQ(find<ui::TextField>(QStringLiteral("login-password"))->errorText(), QStringLiteral("Enter your password"));
    EXPECT_EQ(requestsTo("POST", "/v1/auth/login"), 0u);
}

TEST_F(LoginScreenTest, SignInWelcomesAndGoesToTheDashboardAfterAPause) {
    backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret12"));
    signInWith(QStringLiteral("  ada@example.test "), QStringLiteral("secret12"));
    // Steps of 5 ms instead of 20 keep the wait from running far past the moment the welcome
    // appears, since the check for /login below must fall within the pause.
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Welcome back!"); }, 5ms)) << shownMessage().toStdString() << service.requests().size();
    EXPECT_TRUE(provider->isAuthenticated());
    const auto body = service.requestsTo({"POST", "/v1/auth/login"}).front().json();
    EXPECT_EQ(body["email"], "ada@example.test") << "the account is sent trimmed";
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/dashboard"); }));
}

TEST_F(LoginScreenTest, FailureShowsTheServiceTextAndASecondTapWithinTheGuardDoesNothing) {
    backend->addAccount({}, QStringLiteral("adalovelace1"), QStringLiteral("secret12"));
    type(editor("login-account"), QStringLiteral("adalovelace1"));
    type(editor("login-password"), QStringLiteral("wrong-one"));
    auto* submit = find(QStringLiteral("login-submit"));
    // Tapped directly, because click() lets 200 ms of virtual time pass after each tap, while here
    // the second must follow at once.
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownMessage() == QStringLiteral("Invalid account or password"); }));
    EXPECT_EQ(requestsTo("POST", "/v1/auth/login"), 1u);
    // This account is not an address and is sent as username; the address in the test above went
    // under email.
    EXPECT_EQ(service.requestsTo({"POST", "/v1/auth/login"}).front().json()["username"], "adalovelace1");
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(LoginScreenTest, ForgotPasswordPrefillsAnAddressButExplainsAUsername) {
    type(editor("login-account"), QStringLiteral("adalovelace1"));
    click(find(QStringLiteral("login-forgot-password")));
    EXPECT_TRUE(page()->resetMode());
    EXPECT_EQ(shownMessage(), QStringLiteral("An account registered with a username has no email address, so its password "
                                             "cannot be reset. Enter the email address you registered with."));
    EXPECT_EQ(editor("reset-email")->text(), QString());

    click(find(QStringLiteral("back-circle-button")));
    settleUi(40, 20ms);
    EXPECT_FALSE(page()->resetMode());
    // type() adds to what is there, so the username has to go first.
    editor("login-account")->clear();
    type(editor("login-account"), QStringLiteral("ada@example.test"));
    click(find(QStringLiteral("login-forgot-password")));
    EXPECT_EQ(editor("reset-email")->text(), QStringLiteral("ada@example.test"));
}

TEST_F(LoginScreenTest, ResetInTwoStepsSignsInWithTheMailedCode) {
    auto& account = backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("old-secret"));
    type(editor("login-account"), QStringLiteral("ada@example.test"));
    click(find(QStringLiteral("login-forgot-password")));
    type(editor("reset-new-password"), QStringLiteral("new-secret"));
    // The extra ! makes the passwords differ, so the first tap is turned down on the page and
    // sends no request.
    type(editor("reset-confirm-password"), QStringLiteral("new-secret!"));
    click(find(QStringLiteral("reset-send-code")));
    EXPECT_EQ(shownMessage(), QStringLiteral("Passwords do not match"));
    editor("reset-confirm-password")->clear();
    type(editor("reset-confirm-password"), QStringLiteral("new-secret"));
    clock.advance(1s);  // past the tap guard
    click(find(QStringLiteral("reset-send-code")));
    ASSERT_TRUE(waitUntil([&] { return page()->resetStep() == 1; }));
    // The bar once stopped at "to": the address follows on a line of its own.
    ASSERT_TRUE(waitUntil([&] { return shownMessage().startsWith(QStringLiteral("We've sent")); }));
    const MessageBarContent* sent = shownContent();
    // A bar with hardly any width would wrap the text differently, so the line check needs a
    // laid-out one.
    ASSERT_GT(sent->width(), 200);
    EXPECT_EQ(sent->visibleLines(sent->width()),
              QStringList({QStringLiteral("We've sent a 6-digit code to"), QStringLiteral("ada@example.test")}));

    // Back from the code step keeps what was typed.
    click(find(QStringLiteral("back-circle-button")));
    EXPECT_EQ(page()->resetStep(), 0);
    EXPECT_EQ(editor("reset-email")->text(), QStringLiteral("ada@example.test"));
    EXPECT_EQ(editor("reset-new-password")->text(), QStringLiteral("new-secret"));
    clock.advance(1s);
    click(find(QStringLiteral("reset-send-code")));
    ASSERT_TRUE(waitUntil([&] { return page()->resetStep() == 1; }));

    // Five digits and the button: asked for the code. The sixth digit sends it by itself.
    const QString code = backend->codeSentTo(account.email);
    // code.at() below reads all six characters.
    ASSERT_EQ(code.size(), 6);
    auto* input = find<CodeInput>(QStringLiteral("reset-code"));
    // Keys go straight to each box by index, so this does not depend on where the focus moves.
    for (int i = 0; i < 5; ++i) QTest::keyClick(input->boxes()[i], code.at(i).toLatin1());
    clock.advance(1s);
    click(find(QStringLiteral("reset-confirm")));
    EXPECT_TRUE(messageShown(QStringLiteral("Enter verification code")));
    QTest::keyClick(input->boxes()[5], code.at(5).toLatin1());
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/dashboard"); }));
    EXPECT_TRUE(provider->isAuthenticated());
    // account refers to the backend's own record, so this shows that the service stored the new
    // password.
    EXPECT_EQ(account.password, QStringLiteral("new-secret"));
    // Two for the codes, one of them asked for again after going back, and one for the new
    // password; the mismatch and the five-digit tap sent none.
    EXPECT_EQ(requestsTo("POST", "/v1/auth/reset"), 3u);
}

TEST_F(LoginScreenTest, BackFromTheFirstResetStepEmptiesTheResetFields) {
    type(editor("login-account"), QStringLiteral("ada@example.test"));
    click(find(QStringLiteral("login-forgot-password")));
    type(editor("reset-new-password"), QStringLiteral("new-secret"));
    click(find(QStringLiteral("back-circle-button")));
    // click() has run only 200 ms by now, so the view is still moving; the 800 ms below let it
    // finish.
    EXPECT_TRUE(page()->resetMode()) << "the view slides out first";
    settleUi(40, 20ms);
    EXPECT_FALSE(page()->resetMode());
    // Unlike going back from the code step, this drops what was typed, the new password included.
    EXPECT_TRUE(editor("reset-email")->text().isEmpty());
    EXPECT_TRUE(editor("reset-new-password")->text().isEmpty());
    // Outside the reset view the same button leaves the screen.
    click(find(QStringLiteral("back-circle-button")));
    EXPECT_EQ(router->location(), QStringLiteral("/profile"));
}

TEST_F(LoginScreenTest, Screenshots) {
    shootAllLooks(QStringLiteral("login"));
    // The window is still 1280 by 800 after the first set of pictures, so this typing happens in
    // the wide layout.
    type(editor("login-account"), QStringLiteral("ada@example.test"));
    click(find(QStringLiteral("login-forgot-password")));
    shootAllLooks(QStringLiteral("login_reset"));
}

}  // namespace
}  // namespace qm::test
