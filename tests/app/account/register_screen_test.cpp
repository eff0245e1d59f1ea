/*
 * Walks the registration form from typed fields to the outcome, with a fake backend that holds the
 * accounts and the codes it mailed. A username registers in one step; an email address first leads
 * to a code step inside the same page, which verifyStep() reports. Tests fill the fields by object
 * name, submit, then wait for a message, a new location or the code step before they look at the
 * result. Opened from a purchase, the page instead hands its outcome back to whoever pushed it.
 * The fixture's clock drives the resend countdown and the gap between two submits.
 */
#include "app/account/code_input.h"
#include "app/account/register_screen.h"
#include "tests/app/account/page_fixture.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/text_fit.h"

#include "app/l10n/app_localizations.h"
#include "common/async.h"
#include "platform/toolkit/ui/check_box.h"
#include "platform/toolkit/ui/text_field.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;

class RegisterScreenTest : public AccountPageFixture {
protected:
    // Only the exact value "purchase" in the from parameter selects the purchase flow; with any
    // other value, or none, the page is a normal registration.
    std::vector<std::pair<QString, RouteBuilder>> screens() override {
        return {{QStringLiteral("/register"), [](const ui::RouteState& state) -> ui::Page* {
                     return new RegisterScreen(state.queryParameter(QStringLiteral("from")) == QLatin1String("purchase"));
                 }}};
    }

    void open(const QString& location = QStringLiteral("/register")) {
        go(location);
        settleUi(40, 20ms);
    }

    RegisterScreen* page() const { return root->findChild<RegisterScreen*>(); }
    // The object name belongs to the surrounding TextField, while typing and reading need the line
    // edit inside it. The result is null when no such field is visible, for example one that
    // belongs to the other mode.
    QLineEdit* editor(const char* key) const {
        auto* field = findVisible<ui::TextField>(QString::fromLatin1(key));
        return field ? field->editor() : nullptr;
    }
    // Fills both fields with the same text, so tests about other rules are not stopped by a
    // password mismatch.
    void fillPasswords(const QString& password = QStringLiteral("secret12")) {
        type(editor("register-password"), password);
        type(editor("register-confirm-password"), password);
    }
    void submit() {
        clock.advance(1s);  // past the previous tap's guard
        click(findVisible(QStringLiteral("register-submit")));
    }
    void chooseEmail() {
        click(findVisible(QStringLiteral("register-mode-email")));
        settleUi();
    }
    // Types each character into its own box, without relying on the focus moving along. The code
    // must not be longer than the row of boxes. A failed ASSERT leaves just this helper, and the
    // calling test goes on.
    void typeCode(const QString& code) {
        auto* input = findVisible<CodeInput>(QStringLiteral("register-code"));
        ASSERT_TRUE(input);
        for (int i = 0; i < code.size(); ++i) QTest::keyClick(input->boxes()[i], code.at(i).toLatin1());
    }
};

TEST_F(RegisterScreenTest, ConsentsStartTickedAndTheAgeIsAskedFirst) {
    open();
    EXPECT_TRUE(findVisible<ui::CheckBox>(QStringLiteral("register-age-consent"))->isChecked());
    EXPECT_TRUE(findVisible<ui::CheckBox>(QStringLiteral("register-terms-consent"))->isChecked());
    type(editor("register-username"), QStringLiteral("adalovelace1"));
    fillPasswords();
    // Both boxes start ticked, so these clicks clear them. With both consents missing, the message
    // that appears shows which one is checked first.
    click(findVisible(QStringLiteral("register-age-consent")));
    click(findVisible(QStringLiteral("register-terms-consent")));
    submit();
    EXPECT_TRUE(messageShown(QStringLiteral("Please confirm that you are at least 13 years old to continue")));
    // Ticking the age again leaves the terms as the one missing consent, which brings up the
    // second message.
    click(findVisible(QStringLiteral("register-age-consent")));
    submit();
    EXPECT_TRUE(messageShown(QStringLiteral("Please accept the Terms of Use and Privacy Policy")));
    // Both refusals happen in the form, before anything is sent.
    EXPECT_EQ(requestsTo("POST", "/v1/auth/register"), 0u);
}

TEST_F(RegisterScreenTest, FieldsFilterWhatTheyRefuseAndTheEmptyConfirmationDoesNotMatch) {
    open();
    // The underscore and the space fall out, leaving 11 letters and 11 digits. The limit of 20
    // then cuts the last two digits, so the text ends in 9.
    type(editor("register-username"), QStringLiteral("ada_love lace12345678901"));
    EXPECT_EQ(editor("register-username")->text(), QStringLiteral("adalovelace123456789")) << "letters and digits, 20 at most";
    // Invite codes are turned to upper case and keep their hyphen, while the space is dropped.
    type(editor("register-invite-code"), QStringLiteral("ab-c d"));
    EXPECT_EQ(editor("register-invite-code")->text(), QStringLiteral("AB-CD"));
    type(editor("register-invite-code"), QString(40, QLatin1Char('x')));
    EXPECT_EQ(editor("register-invite-code")->text().size(), 32);
    // The confirmation stays empty on purpose: it has to be reported as a mismatch, at the
    // confirmation field itself.
    type(editor("register-password"), QStringLiteral("secret12"));
    submit();
    EXPECT_EQ(findVisible<ui::TextField>(QStringLiteral("register-confirm-password"))->errorText(),
              QStringLiteral("Passwords do not match"));
}

TEST_F(RegisterScreenTest, UsernameRegistrationClaimsTheBonusesAndGoesToTheDashboard) {
    open();
    type(editor("register-username"), QStringLiteral("adalovelace1"));
    fillPasswords();
    type(editor("register-invite-code"), QStringLiteral("rfriend"));
    EXPECT_EQ(editor("register-invite-code")->text(), QStringLiteral("RFRIEND"));
    submit();
    ASSERT_TRUE(messageShown(QStringLiteral("Registration successful!")));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/dashboard"); }));
    const auto* account = backend->accountByUsername(QStringLiteral("adalovelace1"));
    ASSERT_TRUE(account);
    // The code was typed in lower case; the backend receives the form that the field shows.
    EXPECT_EQ(account->referredBy, QStringLiteral("RFRIEND"));
    // Two bonuses are expected because the account was invited: one for joining and one for the
    // referral.
    EXPECT_TRUE(account->claimedBonuses.count(QStringLiteral("welcome_bonus")));
    EXPECT_TRUE(account->claimedBonuses.count(QStringLiteral("refer_bonus")));
}

TEST_F(RegisterScreenTest, TakenUsernameIsExplainedInOurWords) {
    // The name is taken directly in the backend, with no email address, so the conflict can come
    // from the username alone.
    backend->addAccount({}, QStringLiteral("adalovelace1"), QStringLiteral("other-secret"));
    open();
    type(editor("register-username"), QStringLiteral("adalovelace1"));
    fillPasswords();
    submit();
    EXPECT_TRUE(messageShown(QStringLiteral("This username is already taken. Please choose another.")));
    EXPECT_EQ(router->location(), QStringLiteral("/register"));
}

TEST_F(RegisterScreenTest, EmailRegistrationWithTheCodeAndTheResendCountdown) {
    open();
    // Typed before the switch to email and left there, so the last check of this test can show
    // that it is not sent along.
    type(editor("register-username"), QStringLiteral("notsent1"));
    chooseEmail();
    EXPECT_TRUE(findVisible(QStringLiteral("register-notice-email")));
    type(editor("register-email"), QStringLiteral("ada@example.test"));
    fillPasswords();
    submit();
    ASSERT_TRUE(waitUntil([&] { return page()->verifyStep(); }));
    settleUi(40, 20ms);
    EXPECT_EQ(findVisible<QLabel>(QStringLiteral("register-address"))->text(), QStringLiteral("ada@example.test"));
    EXPECT_TRUE(findVisible(QStringLiteral("register-resend"))) << "the link is active at once";

    // A resend starts the countdown, which ticks once a second and gives the link back at 0.
    click(findVisible(QStringLiteral("register-resend")));
    // Polls in steps of 1ms to catch the full 60 before the countdown has moved on.
    ASSERT_TRUE(waitUntil([&] { return page()->resendCountdown() == 60; }, 1ms));
    EXPECT_TRUE(messageShown(QStringLiteral("Verification code sent")));
    // Read again instead of assuming 60, since waiting for the message may have let time pass. The
    // checks below are relative to this value.
    const int before = page()->resendCountdown();
    clock.advance(1s);
    EXPECT_EQ(page()->resendCountdown(), before - 1);
    EXPECT_EQ(findVisible<QLabel>(QStringLiteral("register-countdown"))->text(),
              QStringLiteral("Resend code in %1s").arg(before - 1));
    // One second is already gone, so from 60 the remaining 59 seconds are advanced, which brings
    // the countdown to exactly 0.
    clock.advance(Millis(1000 * (before - 1)));
    settleUi(2, 1ms);
    EXPECT_EQ(page()->resendCountdown(), 0);
    EXPECT_TRUE(findVisible(QStringLiteral("register-resend")));

    // A wrong code marks the boxes; the mailed one registers the address.
    typeCode(QStringLiteral("000000"));
    // No button was clicked: filling the last box is enough to send the code.
    ASSERT_TRUE(messageShown(QStringLiteral("Invalid verification code")));
    EXPECT_TRUE(findVisible<CodeInput>(QStringLiteral("register-code"))->hasError());
    EXPECT_EQ(findVisible<QLabel>(QStringLiteral("register-code-error"))->text(), QStringLiteral("Invalid verification code"));
    auto* input = findVisible<CodeInput>(QStringLiteral("register-code"));
    QTest::keyClick(input->boxes()[0], '1');
    EXPECT_FALSE(input->hasError()) << "the next change clears the mark";
    // Goes through whatever labels exist, so the check holds both when the line was removed and
    // when it was merely hidden.
    for (auto* line : root->findChildren<QLabel*>(QStringLiteral("register-code-error"))) EXPECT_FALSE(line->isVisible());
    // The boxes still hold digits of the refused attempt and have to be emptied before the next
    // code is typed.
    input->clear();
    // The code is fetched from the backend at this point, after the resend, so it is the one
    // currently in force.
    typeCode(backend->codeSentTo(QStringLiteral("ada@example.test")));
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/dashboard"); }));
    ASSERT_TRUE(backend->accountByEmail(QStringLiteral("ada@example.test")));
    EXPECT_FALSE(backend->accountByUsername(QStringLiteral("notsent1"))) << "the username of the other mode is not sent";
}

TEST_F(RegisterScreenTest, ShortCodeAsksForTheCode) {
    open();
    chooseEmail();
    type(editor("register-email"), QStringLiteral("ada@example.test"));
    fillPasswords();
    submit();
    ASSERT_TRUE(waitUntil([&] { return page()->verifyStep(); }));
    settleUi(40, 20ms);
    // Three digits leave boxes empty, so nothing is sent by itself and the button has to be
    // clicked to get the error.
    typeCode(QStringLiteral("123"));
    click(findVisible(QStringLiteral("register-verify")));
    EXPECT_EQ(findVisible<QLabel>(QStringLiteral("register-code-error"))->text(), QStringLiteral("Enter verification code"));
    // Back from the code step: the form with what was typed.
    click(findVisible(QStringLiteral("back-circle-button")));
    settleUi(40, 20ms);
    EXPECT_FALSE(page()->verifyStep());
    EXPECT_EQ(editor("register-email")->text(), QStringLiteral("ada@example.test"));
}

TEST_F(RegisterScreenTest, FromAPurchaseItClosesWithTheOutcome) {
    // Gives the pushed page something to return to; the last check expects to be back at this
    // location.
    go(QStringLiteral("/shop"));
    // The push finishes when the page closes, so it is started and kept here rather than awaited,
    // which would block the test before it could click anything.
    auto pushed = Shared<QVariant>::run(router->push(QStringLiteral("/register?from=purchase")));
    settleUi(40, 20ms);
    ASSERT_TRUE(page() && page()->fromPurchase());
    click(findVisible(QStringLiteral("back-circle-button")));
    ASSERT_TRUE(waitUntil([&] { return pushed.isDone(); }));
    // Leaving by the back button counts as not registered, and the caller gets false rather than
    // an empty value.
    EXPECT_EQ(pushed.value(), QVariant(false));

    auto again = Shared<QVariant>::run(router->push(QStringLiteral("/register?from=purchase")));
    settleUi(40, 20ms);
    type(editor("register-username"), QStringLiteral("adalovelace1"));
    fillPasswords();
    submit();
    // A successful registration closes the page with true and returns to the shop, where the
    // normal flow would go to the dashboard.
    ASSERT_TRUE(waitUntil([&] { return again.isDone(); }));
    EXPECT_EQ(again.value(), QVariant(true));
    EXPECT_EQ(router->location(), QStringLiteral("/shop"));
}

TEST_F(RegisterScreenTest, SwitchingModesKeepsWhatWasTyped) {
    open();
    type(editor("register-password"), QStringLiteral("secret12"));
    type(editor("register-invite-code"), QStringLiteral("ABC"));
    // The password and the invite code belong to both modes, so the switch must carry their text
    // over.
    chooseEmail();
    EXPECT_EQ(page()->mode(), SignupMode::email);
    EXPECT_EQ(editor("register-password")->text(), QStringLiteral("secret12"));
    EXPECT_EQ(editor("register-invite-code")->text(), QStringLiteral("ABC"));
}

// Before, the line under the title ran past the form's width in Tamil.
TEST_F(RegisterScreenTest, HeadingInTheLongestLanguageShowsWholeAtBothWindowSizes) {
    // Set before open(), so the page is built in Tamil; the catalogue read on the next line gives
    // the same texts to search for.
    scope->setLocale(AppLocale(QStringLiteral("ta")));
    const AppLocalizations& t = *scope->catalogue();
    open();
    for (const QSize at : {QSize(728, 450), QSize(1440, 900)}) {
        resize(at);
        for (const QString& heading : {t.createAccount(), t.startJourneyWith(t.appName())}) {
            // The headings are found by their visible text, not by object name. If several labels
            // match, the last one is measured.
            const QLabel* shown = nullptr;
            for (const QLabel* label : root->findChildren<QLabel*>()) {
                if (label->isVisible() && label->text() == heading) shown = label;
            }
            ASSERT_TRUE(shown) << heading.toStdString();
            // An empty result means that the label fits; otherwise the text describes the misfit
            // and appears in the failure.
            EXPECT_EQ(labelMisfit(*shown), QString()) << heading.toStdString() << " at " << at.width();
        }
    }
}

TEST_F(RegisterScreenTest, Screenshots) {
    open();
    shootAllLooks(QStringLiteral("register_username"));
    // A single page is taken through its states in the order a user meets them: username form,
    // email form, code step.
    chooseEmail();
    shootAllLooks(QStringLiteral("register_email"));
    type(editor("register-email"), QStringLiteral("ada@example.test"));
    fillPasswords();
    submit();
    ASSERT_TRUE(waitUntil([&] { return page()->verifyStep(); }));
    shootAllLooks(QStringLiteral("register_verify"));
}

}  // namespace
}  // namespace qm::test
