/*
 * Checks the parts of the payment sheet that need neither network nor window: the card entry, the
 * choice of route, the order record, the promo entry with its cashback rule, and the poll timer.
 * Where one rule has many inputs, a table of cases feeds a parameterised test, and each row builds
 * a fresh object, brings it to a starting point and compares the outcome of one step. The poll
 * tests put a virtual clock in place of the global one, so seconds pass only when they advance it.
 */
#include "app/commerce/card_entry.h"
#include "app/commerce/payment_order.h"
#include "app/commerce/payment_poll.h"
#include "app/commerce/promo_entry.h"
#include "app/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

// A fixed day keeps the expiry cases independent of the real date: in May 2026 a card marked 05/26
// is still good, while 04/26 has run out.
const QDate kToday(2026, 5, 14);

// An edit of the card form after the fields before it, with the focus where the user has it.
struct CardEditCase {
    const char* name;
    // Runs on the same card as edit, but what its own edits return is dropped.
    std::function<void(CardEntry&)> before;
    std::function<CardEdit(CardEntry&)> edit;
    // Members that a row leaves out keep their defaults, so an empty initialiser stands for an
    // edit that asks for neither a redraw nor a move of the focus.
    CardEdit expected;
};

// A redraw is due when the brand or a field's validity changes: "4" makes the brand known, while
// "42" changes neither. Moving on depends on the length and on the focus, not on validity. The
// Luhn sum of 4242 4242 4242 4242 is eight times 8 plus eight times 2, which is 80 and divides by
// 10; with a last digit of 1 it is 79, so the number stays invalid and nothing is redrawn, yet the
// focus still moves. An Amex number, here 3782, wants four digits in the code, so 123 leaves it
// invalid.
const CardEditCase kCardEdits[] = {
    {"FirstDigitNamesTheBrand", [](CardEntry&) {}, [](CardEntry& c) { return c.setNumber("4"); }, {.redraw = true}},
    {"SameBrandSameValidityNeedsNoRedraw", [](CardEntry& c) { c.setNumber("4"); },
     [](CardEntry& c) { return c.setNumber("42"); }, {}},
    {"SixteenValidDigitsMoveTheFocusOn",
     [](CardEntry& c) { c.setNumber("4242"); c.setFocused(CardField::number); },
     [](CardEntry& c) { return c.setNumber("4242 4242 4242 4242"); }, {.redraw = true, .moveFocusTo = CardField::expiry}},
    {"SixteenDigitsFailingLuhnStillMoveOn",
     [](CardEntry& c) { c.setNumber("4242"); c.setFocused(CardField::number); },
     [](CardEntry& c) { return c.setNumber("4242 4242 4242 4241"); }, {.moveFocusTo = CardField::expiry}},
    {"CompleteNumberOutsideItsFieldKeepsTheFocus",
     [](CardEntry& c) { c.setNumber("4242"); c.setFocused(CardField::cvc); },
     [](CardEntry& c) { return c.setNumber("4242 4242 4242 4242"); }, {.redraw = true}},
    {"ValidExpiryMovesToTheCvc", [](CardEntry& c) { c.setFocused(CardField::expiry); },
     [](CardEntry& c) { return c.setExpiry("05/26", kToday); }, {.redraw = true, .moveFocusTo = CardField::cvc}},
    {"PastExpiryStillMovesOn", [](CardEntry& c) { c.setFocused(CardField::expiry); },
     [](CardEntry& c) { return c.setExpiry("04/26", kToday); }, {.moveFocusTo = CardField::cvc}},
    {"HalfAnExpiryStays", [](CardEntry& c) { c.setFocused(CardField::expiry); },
     [](CardEntry& c) { return c.setExpiry("05/2", kToday); }, {}},
    {"ThreeDigitCvcForVisa", [](CardEntry& c) { c.setNumber("4242"); }, [](CardEntry& c) { return c.setCvc("123"); },
     {.redraw = true}},
    {"ThreeDigitCvcIsShortForAmex", [](CardEntry& c) { c.setNumber("3782"); }, [](CardEntry& c) { return c.setCvc("123"); },
     {}},
};

class CardEntryEdits : public testing::TestWithParam<CardEditCase> {};

TEST_P(CardEntryEdits, RedrawOnlyOnChangeAndMoveTheFocusFromTheFieldInUse) {
    const CardEditCase& c = GetParam();
    CardEntry card;
    c.before(card);
    EXPECT_EQ(c.edit(card), c.expected);
}

// The row's name becomes part of the test's name, so names must be unique within a table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CardEntryEdits, testing::ValuesIn(kCardEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CardEntry, CompleteOnlyWithAllThreeValidAndWipingKeepsNoText) {
    CardEntry card;
    card.setNumber("4242 4242 4242 4242");
    card.setExpiry("12/30", kToday);
    // Number and expiry are valid by now, so the code that is still empty is what holds completion
    // back.
    EXPECT_FALSE(card.complete());
    card.setCvc("123");
    EXPECT_TRUE(card.complete());
    EXPECT_EQ(card.brand(), CardType::visa);
    card.wipe();
    EXPECT_TRUE(card.number().isEmpty());
    EXPECT_TRUE(card.expiry().isEmpty());
    EXPECT_TRUE(card.cvc().isEmpty());
}

// Validity is judged when the code is set and then kept. "123" is right for the Visa prefix 4242;
// after the change to 3782 the same text would be too short if it were entered again, as the table
// above shows, but the stored verdict stays.
TEST(CardEntry, CvcIsNotCheckedAgainWhenTheBrandChangesLater) {
    CardEntry card;
    card.setNumber("4242");
    card.setCvc("123");
    card.setNumber("3782");
    EXPECT_TRUE(card.cvcValid());
}

struct RouteCase {
    const char* name;
    const char* method;
    bool coversAll;
    PaymentRoute expected;
};

// The method picks the route only while there is something left to pay. With coversAll set, both
// card and apple turn into a plain request, since neither a card form nor a store purchase is
// needed for a free order.
const RouteCase kRoutes[] = {
    {"Card", "card", false, PaymentRoute::cardForm},
    {"Store", "apple", false, PaymentRoute::store},
    {"OtherMethodsAreARequest", "alipay", false, PaymentRoute::request},
    {"FreeCardOrderIsARequest", "card", true, PaymentRoute::request},
    {"FreeStoreOrderIsARequest", "apple", true, PaymentRoute::request},
};

class PaymentRoutes : public testing::TestWithParam<RouteCase> {};

TEST_P(PaymentRoutes, FollowTheMethodUnlessTheCodeCoversAll) {
    const RouteCase& c = GetParam();
    EXPECT_EQ(paymentRoute(QString::fromLatin1(c.method), c.coversAll), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PaymentRoutes, testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaymentOrder, StartingOverKeepsTheIdTheHeldTransactionAndACancellation) {
    PaymentOrder order{.id = QStringLiteral("o1"),
                       .paymentMethods = {QStringLiteral("card")},
                       .cardProcessorKey = QStringLiteral("pk"),
                       .paymentId = 7,
                       .redirectUrl = QStringLiteral("https://pay.example/7"),
                       .heldTransaction = QStringLiteral("t1"),
                       .paid = true,
                       .cancelling = true,
                       .cancelFailures = 1};
    order.startOver();
    EXPECT_EQ(order.id, QStringLiteral("o1"));
    EXPECT_EQ(order.heldTransaction, QStringLiteral("t1"));
    EXPECT_TRUE(order.cancelling);
    EXPECT_TRUE(order.paymentMethods.isEmpty());
    // The optionals and the flag each count as true when set, so a single one that survives fails
    // this line.
    EXPECT_FALSE(order.cardProcessorKey || order.paymentId || order.redirectUrl || order.paid);
    // The count of failed cancels goes back to zero even though cancelling itself stays set.
    EXPECT_EQ(order.cancelFailures, 0);
}

struct PromoCase {
    const char* name;
    const char* typed;
    bool alreadyApplying;
    PromoEntry::Request expected;
    // The code under way after the request; a refused second request must leave the first one
    // here.
    const char* pending;
};

// The format is checked before the busy state: with AB12CD34 under way, "x" is called badly
// formed, while the well-formed ZZ99ZZ99 is told to wait. WELCOME has seven letters and passes as
// an exception to the rule of eight.
const PromoCase kPromoRequests[] = {
    {"EightCapitalsAndDigits", "AB12CD34", false, PromoEntry::Request::send, "AB12CD34"},
    {"TrimmedAndUpperCased", "  ab12cd34 ", false, PromoEntry::Request::send, "AB12CD34"},
    {"TheSampleCode", "welcome", false, PromoEntry::Request::send, "WELCOME"},
    {"TooShort", "AB12", false, PromoEntry::Request::badFormat, ""},
    {"Punctuation", "AB12-D34", false, PromoEntry::Request::badFormat, ""},
    {"SecondWhileOneIsSent", "ZZ99ZZ99", true, PromoEntry::Request::busy, "AB12CD34"},
    {"BadFormatIsSaidEvenWhileOneIsSent", "x", true, PromoEntry::Request::badFormat, "AB12CD34"},
};

class PromoRequests : public testing::TestWithParam<PromoCase> {};

TEST_P(PromoRequests, SendOnlyAWellFormedCodeAndOneAtATime) {
    const PromoCase& c = GetParam();
    const CatalogueEn texts;
    PromoEntry promo;
    // The first request gets neither accepted() nor refused(), so the entry is still applying when
    // the second text comes.
    if (c.alreadyApplying) {
        promo.setText(QStringLiteral("AB12CD34"));
        ASSERT_EQ(promo.requestApply(texts), PromoEntry::Request::send);
    }
    promo.setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(promo.requestApply(texts), c.expected);
    EXPECT_EQ(promo.pending(), QString::fromLatin1(c.pending));
    // Being busy sets no error; only a bad format does.
    EXPECT_EQ(promo.error().has_value(), c.expected == PromoEntry::Request::badFormat);
}

INSTANTIATE_TEST_SUITE_P(Table, PromoRequests, testing::ValuesIn(kPromoRequests),
                         [](const auto& info) { return std::string(info.param.name); });

struct CashbackCase {
    const char* name;
    bool applied;
    std::optional<qint64> discount;  // as the service accepted the code
    // Set after the acceptance through setPercent(), as when the payment's answer names another
    // discount.
    std::optional<qint64> percentAfter;
    bool expected;
};

// Cashback needs an applied code and a percentage other than the full 100. A code accepted without
// any percentage still earns it, and the latest percentage decides: 20 replaced by 100 earns
// nothing.
const CashbackCase kCashbacks[] = {
    {"NoCode", false, std::nullopt, std::nullopt, false},
    {"PartDiscount", true, 20, std::nullopt, true},
    {"CodeWithoutADiscount", true, std::nullopt, std::nullopt, true},
    {"FullDiscount", true, 100, std::nullopt, false},
    {"PaymentNamedAFullDiscount", true, 20, 100, false},
};

class Cashbacks : public testing::TestWithParam<CashbackCase> {};

TEST_P(Cashbacks, OnlyForAnAppliedCodeBelowTheFullPrice) {
    const CashbackCase& c = GetParam();
    const CatalogueEn texts;
    PromoEntry promo;
    if (c.applied) {
        promo.setText(QStringLiteral("AB12CD34"));
        promo.requestApply(texts);
        // accepted() takes only the discount, so the code itself must have been handed over by
        // requestApply() before.
        promo.accepted(c.discount);
    }
    if (c.percentAfter) promo.setPercent(*c.percentAfter);
    EXPECT_EQ(promo.cashbackCredited(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Cashbacks, testing::ValuesIn(kCashbacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PromoEntry, ARefusalDropsTheCodeAndAClearKeepsNothing) {
    const CatalogueEn texts;
    PromoEntry promo;
    promo.setText(QStringLiteral("AB12CD34"));
    promo.requestApply(texts);
    promo.accepted(15);
    EXPECT_EQ(promo.code(), QStringLiteral("AB12CD34"));
    promo.setText(QStringLiteral("ZZ99ZZ99"));
    promo.requestApply(texts);
    promo.refused(QStringLiteral("expired"));
    // The first code had been accepted with 15 percent; once the second is refused, neither is in
    // force, so a failed replacement leaves no discount behind.
    EXPECT_FALSE(promo.code() || promo.percent() || promo.isApplying());
    EXPECT_EQ(promo.error(), QStringLiteral("expired"));
    promo.clear();
    EXPECT_FALSE(promo.error());
    EXPECT_TRUE(promo.text().isEmpty());
}

class PaymentPollTest : public testing::Test {
protected:
    // The clock is global to the process, so TearDown puts null back; otherwise later code would
    // reach a clock that was destroyed with this fixture.
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }

    VirtualClock clock;
    int redraws = 0;
    int due = 0;
    // Built before SetUp installs the virtual clock; start() is called after it.
    PaymentPoll poll{[this] { ++redraws; }, [this] { ++due; }};
};

TEST_F(PaymentPollTest, CountsDownEachSecondAndFallsDueEveryFifteen) {
    poll.start();
    EXPECT_EQ(poll.countdownSeconds(), 15);
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(poll.countdownSeconds(), 14);
    EXPECT_EQ(redraws, 1);
    // Together with the first second this makes 15: the check falls due and the countdown begins
    // again at 15 instead of resting at 0.
    clock.advance(std::chrono::milliseconds(14'000));
    EXPECT_EQ(due, 1);
    EXPECT_EQ(poll.countdownSeconds(), 15);
    clock.advance(std::chrono::milliseconds(15'000));
    EXPECT_EQ(due, 2);
}

TEST_F(PaymentPollTest, StopsFallingDueOnceStoppedAndTheLimitEndsTheCounting) {
    poll.start();
    poll.stop();
    clock.advance(std::chrono::milliseconds(60'000));
    EXPECT_EQ(due, 0);
    EXPECT_FALSE(poll.isActive());
    // The loop makes kLimit - 1 calls that still allow another check; the call after it is number
    // kLimit and is the first to say no. Counting does not need the timer to run, as the poll was
    // stopped above.
    for (int check = 1; check < PaymentPoll::kLimit; ++check) EXPECT_TRUE(poll.countCheck());
    EXPECT_FALSE(poll.countCheck());
    poll.reset();
    EXPECT_EQ(poll.count(), 0);
    EXPECT_EQ(poll.countdownSeconds(), 0);
}

}  // namespace
}  // namespace qm
