/*
 * Drives the wallet page and its withdrawal form through the whole app, with mouse and key events
 * going in and requests to a service coming out. A test sets the account's data, opens the page,
 * acts on widgets found by object name, and then looks at the widgets, the recorded requests or
 * the account. Data must be set before the page is opened. Interface work is settled after each
 * click, while answers from the service are waited for separately, as they arrive in their own
 * time.
 */
#include "app/commerce/transaction_tile.h"
#include "app/commerce/wallet_screen.h"
#include "app/commerce/withdrawal_form.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_theme.h"
#include "app/kit/message_bar_content.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/text_field.h"
#include "tests/app/shell/app_root_fixture.h"
#include "tests/support/render.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace qm::test {
namespace {

// Adds wallet helpers to the app fixture. Widgets are looked up afresh on each call, since the
// form and its fields come and go during a test.
class WalletScreenTest : public AppRootFixture {
protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        root->show();
        // Points at the account the base fixture hands out; changes made through it are what the
        // page will load.
        account = &signedIn();
    }

    void TearDown() override {
        // The active theme is shared by the whole process, so a test that ends in dark would
        // otherwise colour the next one.
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        AppRootFixture::TearDown();
    }

    // Both amounts are cents. A test may call this again to load the page with other values.
    void open(std::int64_t balance, std::int64_t held = 0) {
        account->balance = balance;
        account->held = held;
        go(QStringLiteral("/wallet"));
        settleUi();
    }

    void click(const QString& key) {
        auto* widget = root->findChild<QWidget*>(key);
        // A failed assertion in a helper returns from the helper only; the calling test goes on
        // with the failure recorded.
        ASSERT_TRUE(widget) << key.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settleUi();
    }

    void type(const char* key, const QString& text) {
        auto* field = root->findChild<ui::TextField*>(QString::fromLatin1(key));
        ASSERT_TRUE(field) << key;
        // The keys go to the inner editor, because QTest delivers them to exactly the widget it is
        // given.
        QTest::keyClicks(field->editor(), text);
    }

    QString fieldText(const char* key) const {
        auto* field = root->findChild<ui::TextField*>(QString::fromLatin1(key));
        // The marker tells a field that is not there from one that is empty, so a comparison with
        // an empty string also proves that the field exists.
        return field ? field->text() : QStringLiteral("<none>");
    }

    // Null while no form is open, which tests use to see whether it opened or closed.
    WithdrawalForm* form() const { return root->findChild<WithdrawalForm*>(); }

    QString shownMessage() const {
        auto* bar = ui::OverlayHost::of(root.get())->messageBars()->current();
        // The cast is unchecked: it relies on the bar holding a MessageBarContent. Without a bar
        // the text is empty.
        return bar ? static_cast<MessageBarContent*>(bar->content())->text() : QString();
    }

    std::size_t withdrawals() const { return requestsTo("PUT", "/v1/wallet"); }

    // The ids of the transactions listed: none when the list has gone for a state view.
    QStringList listedIds() const {
        auto* list = root->findChild<RowList*>(QStringLiteral("wallet-transactions"));
        QStringList ids;
        if (!list || !list->isVisible()) return ids;
        // This cast is unchecked too, and holds as long as the list is filled from a
        // TransactionTile::Model.
        for (const auto& tile : static_cast<const TransactionTile::Model*>(list->model())->items()) ids << tile.id;
        return ids;
    }

    DemoBackend::Account* account = nullptr;
};

TEST_F(WalletScreenTest, BelowTheMinimumExplainsInsteadOfOpeningTheForm) {
    // One cent short of the 50,000 that make A$500.00.
    open(49'999);
    click(QStringLiteral("wallet-withdraw"));
    EXPECT_FALSE(form());
    EXPECT_EQ(shownMessage(), QStringLiteral("Minimum withdrawal balance: A$500.00"));
}

TEST_F(WalletScreenTest, ClearingShowsTheBreakdownOnlyWhileSomethingIsHeld) {
    open(60'000);
    EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("wallet-breakdown")));
    // A single held cent is enough to bring up the breakdown.
    open(60'000, 1);
    EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("wallet-breakdown")));
}

// Follows one withdrawal from the typed fields to the request body, the emptied account and the
// reloaded list.
TEST_F(WalletScreenTest, WithdrawsTheWholeBalanceToAnAustralianAccountOnce) {
    open(60'000);
    click(QStringLiteral("wallet-withdraw"));
    ASSERT_TRUE(form());
    EXPECT_EQ(form()->selectedCurrency().code, QStringLiteral("AUD"));
    type("withdrawal-name", QStringLiteral("Ada Lovelace"));
    type("withdrawal-account1", QStringLiteral("062000"));
    type("withdrawal-account2", QStringLiteral("12345678"));
    type("withdrawal-address", QStringLiteral("1 George St"));
    type("withdrawal-city", QStringLiteral("Sydney"));
    type("withdrawal-postal1", QStringLiteral("NSW"));
    type("withdrawal-postal2", QStringLiteral("2000"));
    auto* submit = root->findChild<QWidget*>(QStringLiteral("withdrawal-submit"));
    ASSERT_TRUE(submit);
    // A second press while the first is on its way sends nothing more.
    QTest::mouseClick(submit, Qt::LeftButton, {}, submit->rect().center());
    // Both presses are sent straight to the button, because the click helper would settle the
    // interface in between and could let the first request finish.
    QTest::mouseClick(submit, Qt::LeftButton, {}, submit->rect().center());
    // The answer comes back over the loopback, which takes real time on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return withdrawals() >= 1 && (!form() || !form()->isSubmitting()); }, 5'000));
    settleUi();
    settleUi();
    // Asks for exactly one after settling, so a late second request would be counted, and guards
    // the front() below.
    ASSERT_EQ(withdrawals(), 1u);
    const auto body = service.requestsTo({"PUT", "/v1/wallet"}).front().json();
    // The body names no amount: the whole balance goes, which the zero below confirms. Account and
    // postal parts are joined with a space. As ordered_json keeps its keys in order, the
    // comparison also fixes that order.
    EXPECT_EQ(body, (nlohmann::ordered_json{{"name", "Ada Lovelace"}, {"account", "062000 12345678"},
                                            {"address", "1 George St"}, {"city", "Sydney"}, {"post", "NSW 2000"},
                                            {"target_currency", "AUD"}}));
    EXPECT_EQ(account->balance, 0);
    EXPECT_EQ(api->isSignedIn(), true);
    // The list is loaded again after the withdrawal, so its rows may not be there yet and are
    // polled for.
    EXPECT_TRUE(settleUntil([this] { return !listedIds().isEmpty(); })) << "the reload lists the withdrawal";
}

// Before, the label and the currency code beside it read as one word: "Conversion FeeAUD".
TEST_F(WalletScreenTest, ConversionFeeLabelAndItsCurrencyCodeStandApart) {
    open(60'000);
    click(QStringLiteral("wallet-withdraw"));
    ASSERT_TRUE(form());
    auto* code = root->findChild<QLabel*>(QStringLiteral("withdrawal-conversion-code"));
    ASSERT_TRUE(code);
    QLabel* label = nullptr;
    // The label is found by its English text, so rewording it in the catalogue breaks this search.
    for (auto* candidate : form()->findChildren<QLabel*>()) {
        if (candidate->text() == QStringLiteral("Conversion Fee")) label = candidate;
    }
    ASSERT_TRUE(label);
    // Takes the end of the drawn text, not of the widget, which may be wider than its text. Both
    // positions are mapped into the form so that they compare even if the labels have different
    // parents.
    const int labelEnd = label->mapTo(form(), QPoint(label->fontMetrics().horizontalAdvance(label->text()), 0)).x();
    EXPECT_GE(code->mapTo(form(), QPoint(0, 0)).x() - labelEnd, 4);
}

TEST_F(WalletScreenTest, InvalidFieldsSendNothing) {
    open(60'000);
    click(QStringLiteral("wallet-withdraw"));
    // Pressed with every field still empty, so validation has to stop it before a request is made.
    click(QStringLiteral("withdrawal-submit"));
    EXPECT_EQ(withdrawals(), 0u);
    EXPECT_EQ(root->findChild<ui::TextField*>(QStringLiteral("withdrawal-name"))->errorText(),
              QStringLiteral("Enter account holder name"));
}

TEST_F(WalletScreenTest, ARefusedWithdrawalKeepsWhatWasTyped) {
    open(60'000);
    // Replaces the service's answer for this request with a refusal, and must be in place before
    // the form is submitted.
    service.on({"PUT", "/v1/wallet"}, FakeService::json(1, QStringLiteral("Payouts are paused")));
    click(QStringLiteral("wallet-withdraw"));
    click(QStringLiteral("withdrawal-currency"));
    // CNY asks only for a name and one account field, so two entries complete the form.
    click(QStringLiteral("withdrawal-currency-CNY"));
    type("withdrawal-name", QStringLiteral("Wang Fang"));
    type("withdrawal-account1", QStringLiteral("wang@example.test"));
    click(QStringLiteral("withdrawal-submit"));
    // The refusal comes back over the loopback, which takes real time on a busy machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return withdrawals() >= 1 && form() && !form()->isSubmitting(); }, 5'000));
    settleUi();
    EXPECT_EQ(withdrawals(), 1u);
    ASSERT_TRUE(form());
    EXPECT_EQ(fieldText("withdrawal-account1"), QStringLiteral("wang@example.test"));
    EXPECT_EQ(shownMessage(), QStringLiteral("Payouts are paused"));
}

// Fills fields that HKD and AUD both have, so that an empty one afterwards means it was cleared
// and not merely absent.
TEST_F(WalletScreenTest, SwitchingCurrencyKeepsOnlyTheName) {
    open(60'000);
    click(QStringLiteral("wallet-withdraw"));
    click(QStringLiteral("withdrawal-currency"));
    click(QStringLiteral("withdrawal-currency-HKD"));
    type("withdrawal-name", QStringLiteral("Sato"));
    type("withdrawal-account1", QStringLiteral("004"));
    type("withdrawal-address", QStringLiteral("1 Queen's Road"));
    click(QStringLiteral("withdrawal-currency"));
    EXPECT_TRUE(form()->isPickerOpen());
    click(QStringLiteral("withdrawal-currency-AUD"));
    EXPECT_FALSE(form()->isPickerOpen());
    EXPECT_EQ(fieldText("withdrawal-name"), QStringLiteral("Sato"));
    EXPECT_EQ(fieldText("withdrawal-account1"), QString());
    EXPECT_EQ(fieldText("withdrawal-address"), QString());
    EXPECT_EQ(fieldText("withdrawal-postal2"), QString()) << "AUD asks for a second postal field";
}

TEST_F(WalletScreenTest, UnsupportedCurrencyShowsOnlyThePanel) {
    open(60'000);
    click(QStringLiteral("wallet-withdraw"));
    click(QStringLiteral("withdrawal-currency"));
    // The picker offers EUR although it cannot be paid out here, and choosing it takes the submit
    // button away, so nothing can be sent.
    click(QStringLiteral("withdrawal-currency-EUR"));
    EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("withdrawal-unsupported")));
    EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("withdrawal-submit")));
}

// Guards against a layout loop in which the list's height changes the room that is measured for
// it.
TEST_F(WalletScreenTest, PickerListMeasuresItsRoomOnceAndSettles) {
    open(60'000);
    click(QStringLiteral("wallet-withdraw"));
    click(QStringLiteral("withdrawal-currency"));
    const double measured = form()->pickerListMaxHeight();
    // A real measurement has taken place, not a zero or a tiny leftover.
    EXPECT_GT(measured, 80);
    auto* list = root->findChild<QWidget*>(QStringLiteral("withdrawal-currency-list"));
    ASSERT_TRUE(list);
    // Widget heights are whole pixels while the measure is a double, hence one pixel of tolerance.
    EXPECT_LE(list->height(), measured + 1);
    // Repeated updates give a drifting measure several chances to show itself.
    for (int i = 0; i < 5; ++i) {
        form()->update();
        settleUi();
    }
    EXPECT_EQ(form()->pickerListMaxHeight(), measured);
    // A tap outside the list closes it.
    QTest::mouseClick(form(), Qt::LeftButton, {}, QPoint(5, 5));
    settleUi();
    EXPECT_FALSE(form()->isPickerOpen());
}

// Before, the open form and its currency list kept the colours of the theme it was opened in.
TEST_F(WalletScreenTest, OpenWithdrawalFormFollowsAThemeSwitch) {
    open(60'000);
    click(QStringLiteral("wallet-withdraw"));
    click(QStringLiteral("withdrawal-currency"));
    ASSERT_TRUE(form() && form()->isPickerOpen());
    // Without animation the new colours are final at once and can be compared exactly.
    ActiveTheme::instance().setTheme(darkTheme(), ui::Animate::No);
    settleUi();
    const ColorScheme& dark = darkTheme().colors;
    // A missing label gives an invalid colour, which matches none of the theme's colours and so
    // fails the check instead of crashing.
    const auto ink = [&](const char* key) {
        auto* label = root->findChild<QLabel*>(QString::fromLatin1(key));
        return label ? label->palette().color(QPalette::WindowText) : QColor();
    };
    EXPECT_EQ(ink("withdrawal-available"), dark.onSurfaceVariant);
    EXPECT_EQ(ink("withdrawal-balance"), dark.onSurface);
    EXPECT_EQ(ink("withdrawal-fee"), dark.error);
    EXPECT_EQ(ink("withdrawal-net"), dark.primary);
    auto* list = root->findChild<QWidget*>(QStringLiteral("withdrawal-currency-list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->palette().color(QPalette::Window), dark.surfaceContainerHigh);
}

TEST_F(WalletScreenTest, ANegativeAmountIsListedAsAnExpenseWhateverItsType) {
    // Both are marked credit, so only the sign can set them apart.
    account->transactions = {{{"id", 1}, {"type", "credit"}, {"reason", "deposit"}, {"amount", -60'001}},
                             {{"id", 2}, {"type", "credit"}, {"reason", "deposit"}, {"amount", 500}}};
    open(-62'501);
    const auto listed = [this](const char* id) { return listedIds().contains(QLatin1String(id)); };
    click(QStringLiteral("wallet-chip-debit"));
    // Each filter is checked for one row shown and one hidden, so neither an empty list nor an
    // unfiltered one could pass.
    EXPECT_TRUE(listed("1"));
    EXPECT_FALSE(listed("2"));
    click(QStringLiteral("wallet-chip-credit"));
    EXPECT_FALSE(listed("1"));
    EXPECT_TRUE(listed("2"));
}

// Writes images for people to look at; the test itself only demands that they are not blank.
TEST_F(WalletScreenTest, Screenshots) {
    account->transactions = {{{"id", 1}, {"type", "credit"}, {"reason", "commission"}, {"amount", 60'000}},
                             {{"id", 2}, {"type", "debit"}, {"reason", "purchase"}, {"amount", 999}}};
    const QString dir = test::renderDir(QStringLiteral("screens"));
    // The held part makes the breakdown appear in the pictures.
    open(62'500, 2'500);
    // Two themes by two widths give four pictures of the wallet page.
    for (const bool dark : {false, true}) {
        ActiveTheme::instance().setTheme(dark ? darkTheme() : lightTheme(), ui::Animate::No);
        for (const double width : {390.0, 1100.0}) {
            setWidth(width);
            const QImage shot = render(*root);
            EXPECT_FALSE(isBlank(shot));
            shot.save(dir + QStringLiteral("/wallet_%1_%2.png").arg(dark ? "dark" : "light").arg(int(width)));
        }
    }
    // The form is opened once and stays open through the changes of theme and width below, giving
    // 2 x 2 x 2 = 8 pictures.
    click(QStringLiteral("wallet-withdraw"));
    for (const bool dark : {false, true}) {
        ActiveTheme::instance().setTheme(dark ? darkTheme() : lightTheme(), ui::Animate::No);
        for (const double width : {390.0, 1100.0}) {
            setWidth(width);
            for (const char* code : {"AUD", "HKD"}) {
                // The choice carries over from the round before: the first round starts on AUD and
                // needs no click, the next starts on HKD and has to switch back.
                if (form()->selectedCurrency().code != QLatin1String(code)) {
                    click(QStringLiteral("withdrawal-currency"));
                    click(QStringLiteral("withdrawal-currency-") + QLatin1String(code));
                }
                settleUi();
                const QImage shot = render(*root);
                EXPECT_FALSE(isBlank(shot));
                shot.save(dir + QStringLiteral("/withdrawal_%1_%2_%3.png")
                                    .arg(QLatin1String(code), QLatin1String(dark ? "dark" : "light"))
                                    .arg(int(width)));
            }
        }
    }
}

}  // namespace
}  // namespace qm::test
