// The shop's views on their own: the checkout sheet's quantity and totals, the plan grid's
// columns and the membership card's states.
#include "app/commerce/checkout_figures.h"
#include "app/commerce/membership_card.h"
#include "app/commerce/plan_checkout_sheet.h"
#include "app/commerce/plan_grid.h"
#include "app/commerce/product_card.h"
#include "app/kit/currency_display.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "common/iso_time.h"
#include "platform/toolkit/ui/modal_sheet.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/text_fit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 24 * kHourMs;

// Fixture for the shop's views, built on state that outlives a single test: the clock instance,
// the active theme and the responsive metrics are all global. The constructor sets each of them
// before a test builds a view, so no test depends on what an earlier one left behind. The root
// carries the overlay host that sheets are shown in.
class ShopViewsTest : public testing::Test {
protected:
    // The clock goes in first, so everything set up after it already runs on virtual time. The
    // theme is set without animation, so colours can be compared at once rather than partway
    // through a change.
    ShopViewsTest() {
        Clock::setInstance(&clock);
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        updateResponsiveMetrics(MetricsMedia{420, 860, 1});
        scope.setLocale(AppLocale(QStringLiteral("en")));
        root.resize(420, 860);
        ui::OverlayHost::install(&root);
        root.show();
    }
    // A destructor's body runs before the members are destroyed, so the global pointer is cleared
    // while the clock it points to still exists.
    ~ShopViewsTest() override { Clock::setInstance(nullptr); }

    // Moves virtual time on in 50 ms steps, 500 ms by default, and handles events after each step,
    // so that work queued by one step is done before the next. One large jump would not give that
    // work its turn in between.
    void settle(int steps = 10) {
        for (int i = 0; i < steps; ++i) {
            clock.advance(50ms);
            QCoreApplication::processEvents();
        }
    }

    // Searches all levels below the widget by object name. The result is null when nothing has
    // that name or when the match is not a T, so the default QWidget suits checks of mere
    // presence.
    template <class T = QWidget>
    static T* child(const QWidget* in, const char* key) {
        return in->findChild<T*>(QString::fromLatin1(key));
    }
    // A missing label gives an empty string, so a comparison with the expected text fails as an
    // ordinary expectation instead of crashing on null.
    static QString text(const QWidget* in, const char* key) {
        auto* label = child<QLabel>(in, key);
        return label ? label->text() : QString();
    }
    // The assertion leaves this helper but not the test that called it: after a null view the test
    // records a failure and runs on. The click lands at the view's centre in its own coordinates,
    // and 250 ms of virtual time follow.
    void click(QWidget* view) {
        ASSERT_TRUE(view);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        settle(5);
    }

    // A checkout sheet for `plan`, shown as the shop shows it; purchases are recorded.
    PlanCheckoutSheet* openCheckout(const Json& plan) {
        // The callback writes to the fixture's list, so purchases from several sheets opened in
        // one test add up there in order.
        auto* sheet = new PlanCheckoutSheet(plan, [this](int quantity) { purchases.push_back(quantity); }, &root);
        ui::showModalSheet(&root, sheet, {.showDragHandle = true, .maxHeightFraction = 0.85});
        settle();
        return sheet;
    }

    VirtualClock clock;
    QWidget root;
    // Declared after the root because it is built on it; members are destroyed in reverse order,
    // so the scope also goes before the root does.
    LocalizationScope scope{&root};
    std::vector<int> purchases;
};

// Walks the quantity over its whole range. The plan has a price of 999 and a display price of
// 1000, so the totals reveal which one is used: 12 units give 12 x 1000 = 12000 cents, shown as
// A$120.00, and 12 x 30 = 360 days.
TEST_F(ShopViewsTest, CheckoutStepsBetweenOneAndTwelveAndTotalsTheQuantity) {
    auto* sheet = openCheckout({{"name", "Monthly"}, {"price", 999}, {"displayPrice", 1000}, {"originalPrice", 1299.0},
                                {"period", 30}, {"color", 0xFF66BB6A}});
    auto* minus = child<QAbstractButton>(sheet, "checkout-minus");
    auto* plus = child<QAbstractButton>(sheet, "checkout-plus");
    EXPECT_EQ(text(sheet, "checkout-quantity"), QStringLiteral("1"));
    EXPECT_FALSE(minus->isEnabled()) << "one is the least";
    EXPECT_TRUE(plus->isEnabled());
    EXPECT_TRUE(child(sheet, "checkout-pick-1")->property("selected").toBool());
    EXPECT_EQ(text(sheet, "checkout-total"), QStringLiteral("A$10.00")) << "the display price is the unit price";
    EXPECT_EQ(text(sheet, "checkout-total-duration"), QStringLiteral("30 days"));
    EXPECT_EQ(sheet->accentColor(), QColor::fromRgba(0xFF66BB6A));

    // Two steps up from 1 make 3, and the selected mark must move with them from pick 1 to pick 3.
    click(plus);
    click(plus);
    EXPECT_EQ(sheet->selectedQuantity(), 3);
    EXPECT_TRUE(child(sheet, "checkout-pick-3")->property("selected").toBool());
    EXPECT_FALSE(child(sheet, "checkout-pick-1")->property("selected").toBool());
    click(child(sheet, "checkout-pick-12"));
    EXPECT_EQ(sheet->selectedQuantity(), 12);
    EXPECT_FALSE(plus->isEnabled()) << "twelve is the most";
    EXPECT_EQ(text(sheet, "checkout-total"), QStringLiteral("A$120.00"));
    EXPECT_EQ(text(sheet, "checkout-total-duration"), QStringLiteral("360 days"));
    // A second click on the selected pick must neither clear the selection nor change the
    // quantity.
    click(child(sheet, "checkout-pick-12"));
    EXPECT_EQ(sheet->selectedQuantity(), 12) << "the current pick stays enabled";
    click(minus);
    EXPECT_EQ(sheet->selectedQuantity(), 11);

    click(child(sheet, "checkout-purchase"));
    // Comparing the whole list proves two things: the callback ran exactly once, and it got the
    // quantity as last stepped, 11, not the 12 picked before.
    EXPECT_EQ(purchases, std::vector<int>{11});
    EXPECT_TRUE(ui::ModalOverlay::of(sheet)) << "the sheet leaves closing to the shop";
}

// Covers two ways out, the close button and the Escape key. The purchases are checked once at the
// end, which is enough because the list collects from both sheets.
TEST_F(ShopViewsTest, ClosingTheCheckoutNeverBuys) {
    auto* sheet = openCheckout({{"name", "Monthly"}, {"price", 999}, {"period", 30}});
    click(child(sheet, "checkout-close"));
    settle();
    EXPECT_TRUE(ui::OverlayHost::of(&root)->modals().isEmpty());

    openCheckout({{"name", "Monthly"}, {"price", 999}, {"period", 30}});
    // The key goes to the modal itself, not to the root. Taking the front of the list needs a
    // modal to be open, which the call above provides.
    QTest::keyClick(ui::OverlayHost::of(&root)->modals().front(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(ui::OverlayHost::of(&root)->modals().isEmpty());
    EXPECT_TRUE(purchases.empty());
}

// Checks the arithmetic without a sheet. The expected values stand for the unit price, the period,
// whether there is a saving, the percentage saved, the total price and the total days, in that
// order.
TEST_F(ShopViewsTest, CheckoutFiguresFallBack) {
    struct Row {
        const char* name;
        Json plan;
        int quantity;
        CheckoutFigures expected;
    };
    // In the first row 900 against 1000 saves 10%, and two units make 1800 cents and 60 days. A
    // missing price counts as 0 and a missing period as 30 days. A period of 30.5 is cut to whole
    // days before multiplying, so four units give 120 and not 122. Paying 2000 instead of 2999
    // saves 33.3%, shown as 33.
    const Row rows[] = {
        {"PriceWithoutDisplayPrice", {{"price", 900}, {"originalPrice", 1000.0}, {"period", 30}}, 2,
         {900, 30, true, 10, 1800, 60}},
        {"NothingToPay", Json::object(), 3, {0, 30, false, 0, 0, 90}},
        {"EqualListPriceSavesNothing", {{"price", 1000}, {"originalPrice", 1000.0}}, 1, {1000, 30, false, 0, 1000, 30}},
        {"FractionalPeriodCountsWholeDays", {{"price", 500}, {"period", 30.5}}, 4, {500, 30.5, false, 0, 2000, 120}},
        {"ThirdOffRoundsHalfUp", {{"price", 2000}, {"originalPrice", 2999.0}}, 1, {2000, 30, true, 33, 2000, 30}},
    };
    for (const Row& r : rows) EXPECT_EQ(checkoutFigures(r.plan, r.quantity), r.expected) << r.name;
    // A missing colour and one that is not a number both give no accent, which leaves the choice
    // of a fallback to the caller.
    EXPECT_EQ(planAccentColor(Json::object()), std::nullopt);
    EXPECT_EQ(planAccentColor({{"color", "red"}}), std::nullopt);
}

TEST_F(ShopViewsTest, CheckoutShowsTheSavingOnlyForADiscount) {
    auto* discounted = openCheckout({{"name", "Monthly"}, {"price", 900}, {"originalPrice", 1000.0}});
    auto* save = child(discounted, "checkout-save");
    ASSERT_TRUE(save);
    // The percentage is looked up as the last label inside the saving badge, so this line depends
    // on the order in which the badge creates its labels.
    EXPECT_TRUE(save->findChildren<QLabel*>().last()->text() == QStringLiteral("10%"));
    EXPECT_EQ(discounted->accentColor(), ActiveTheme::instance().colors().primary) << "no colour: the theme's primary";

    // The first sheet is still open here. The lookups start from the new sheet, so the other one's
    // saving badge cannot be found by mistake.
    auto* plain = openCheckout({{"name", "Monthly"}, {"price", 1000}});
    EXPECT_FALSE(child(plain, "checkout-save"));
    EXPECT_EQ(text(plain, "checkout-total-duration"), QStringLiteral("30 days")) << "no period counts 30 days";
}

// The five cards have minimum heights of 100, 110, 120, 130 and 140, all different, so that row
// heights and positions show which card set them.
TEST_F(ShopViewsTest, GridColumnsFollowTheWidthAndKeepEqualWidths) {
    QList<QWidget*> cards;
    for (int i = 0; i < 5; ++i) {
        auto* card = new QWidget;
        card->setMinimumHeight(100 + 10 * i);
        cards << card;
    }
    PlanGrid grid(cards);
    grid.show();
    struct Row {
        int width, columns;
    };
    // The widths sit on both sides of each threshold: two columns begin at exactly 460 and three
    // at exactly 740.
    for (const Row& r : {Row{459, 1}, Row{460, 2}, Row{739, 2}, Row{740, 3}}) {
        grid.resize(r.width, 2000);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columns(), r.columns) << r.width;
    }
    // At 739 there are two columns, so the rows hold cards 0 and 1, cards 2 and 3, and card 4
    // alone.
    grid.resize(739, grid.heightForWidth(739));
    QCoreApplication::processEvents();
    EXPECT_EQ(cards[4]->width(), cards[0]->width()) << "the last card of a row that is not full keeps the width";
    EXPECT_EQ(cards[4]->y(), cards[2]->y() + cards[3]->height() + PlanGrid::kGap);
    EXPECT_EQ(cards[0]->height(), cards[1]->height()) << "a row is as tall as its tallest card";
    EXPECT_EQ(cards[1]->x(), cards[0]->width() + PlanGrid::kGap);
    // Each row counts with its tallest card: 110 of 100 and 110, 130 of 120 and 130, then 140,
    // with a gap between each two rows.
    EXPECT_EQ(grid.heightForWidth(739), 110 + 130 + 140 + 2 * PlanGrid::kGap);
}

// Before, a price spelt out in words ran past a card of three columns at the wide window.
TEST_F(ShopViewsTest, PricesInTheLongestLanguageShowWholeInTheNarrowestColumns) {
    scope.setLocale(AppLocale(QStringLiteral("ta")));
    // The currency display does not follow the scope by itself here; it is handed the Tamil
    // catalogue before any card is built.
    refreshCurrencyDisplay(scope.catalogue());
    const Json plan{{"id", 1},     {"name", "Monthly"},          {"period", 30},        {"price", 999},
                    {"displayPrice", 999}, {"originalPrice", 1999}, {"displayPriceUsd", 699}, {"badge", "popular"}};
    // Matches text that ends like "9.99", whatever currency wording stands before it, so amounts
    // are found without knowing the language.
    const QRegularExpression amount(QStringLiteral("\\d\\.\\d\\d$"));
    for (const QSize window : {QSize(728, 450), QSize(1440, 900)}) {
        // The metrics are updated before the cards are created, so each pass builds its cards for
        // the window size under test.
        updateResponsiveMetrics(MetricsMedia{double(window.width()), double(window.height()), 1});
        QList<QWidget*> cards;
        for (int i = 0; i < 3; ++i) cards << productCard(plan, *scope.catalogue(), [] {});
        auto* grid = new PlanGrid(cards, &root);
        grid->show();
        // The narrowest cards of two and of three columns.
        for (const int width : {460, 740}) {
            // 460 and 740 are the smallest widths that give two and three columns, which makes the
            // cards as narrow as they get in each layout.
            grid->resize(width, grid->heightForWidth(width));
            settle(2);
            auto* price = child<QLabel>(cards[0], "shop-product-price");
            ASSERT_TRUE(price);
            EXPECT_TRUE(price->text().startsWith(scope.catalogue()->currencyAud())) << price->text().toStdString();
            int prices = 0;
            for (const QLabel* line : cards[0]->findChildren<QLabel*>()) {
                if (!amount.match(line->text()).hasMatch()) continue;
                ++prices;
                EXPECT_EQ(test::labelMisfit(*line), QString()) << line->text().toStdString() << " at " << window.width() << "/" << width;
            }
            // Without this count the loop above would pass even if no label matched the pattern
            // and nothing had been measured.
            EXPECT_EQ(prices, 4) << "both strike prices, the price in US dollars and the price";
        }
        delete grid;
    }
    // The currency display is shared between tests, so it is cleared before the scope that
    // supplied the catalogue goes away.
    refreshCurrencyDisplay(nullptr);
}

TEST_F(ShopViewsTest, MembershipCardStatesAndRemainingTimeColours) {
    CatalogueEn texts;
    // Builds the stored form of a membership with times relative to the virtual clock, so the
    // results do not depend on the real date. A negative remainder puts the end in the past.
    const auto membership = [this](const char* status, std::int64_t leftMs) {
        return Json{{"status", status},
                    {"updated_at", formatIsoUtc(clock.nowUtcMs() - 10 * kDayMs).toStdString()},
                    {"expired_at", formatIsoUtc(clock.nowUtcMs() + leftMs).toStdString()}};
    };
    const ColorScheme& s = ActiveTheme::instance().colors();
    struct Row {
        const char* name;
        Json map;
        MembershipCard::Kind kind;
        const char* remaining;
        QColor colour;
    };
    // Each remainder is a little over a whole unit and is rounded down: 5 days and 1 hour read "5
    // days remaining", 40 minutes and 1 second read "40m remaining". The colour follows the time
    // left and not the status: five days or less in these rows use the error colour, ten days
    // orange, twenty the primary. An active status without an expiry date, or a trial past its
    // end, counts as expired.
    const Row rows[] = {
        {"TrialFiveDays", membership("trial", 5 * kDayMs + kHourMs), MembershipCard::Kind::trial, "5 days remaining", s.error},
        {"ActiveTenDays", membership("active", 10 * kDayMs + kHourMs), MembershipCard::Kind::active, "10 days remaining",
         QColor::fromRgba(0xFFFF9800)},
        {"ActiveTwentyDays", membership("active", 20 * kDayMs + kHourMs), MembershipCard::Kind::active, "20 days remaining",
         s.primary},
        {"ThreeHours", membership("active", 3 * kHourMs + 60'000), MembershipCard::Kind::active, "3h remaining", s.error},
        {"FortyMinutes", membership("active", 40 * 60'000 + 1'000), MembershipCard::Kind::active, "40m remaining", s.error},
        {"NoExpiry", Json{{"status", "active"}, {"expired_at", ""}}, MembershipCard::Kind::expired, nullptr, {}},
        {"TrialPastItsEnd", membership("trial", -kHourMs), MembershipCard::Kind::expired, nullptr, {}},
    };
    for (const Row& r : rows) {
        MembershipCard card(r.map, texts, {}, {});
        EXPECT_EQ(card.kind(), r.kind) << r.name;
        // Comparing presence with the kind tests both directions: the button must be there for its
        // own kind and absent for the others.
        EXPECT_EQ(child(&card, "shop-membership-upgrade") != nullptr, r.kind == MembershipCard::Kind::trial) << r.name;
        EXPECT_EQ(child(&card, "shop-membership-renew") != nullptr, r.kind == MembershipCard::Kind::expired) << r.name;
        // The expired rows expect no remaining time and stop here, before the label is looked up.
        if (!r.remaining) continue;
        auto* remaining = child<QLabel>(&card, "shop-membership-remaining");
        ASSERT_TRUE(remaining) << r.name;
        EXPECT_EQ(remaining->text(), QString::fromUtf8(r.remaining)) << r.name;
        EXPECT_EQ(remaining->palette().color(QPalette::WindowText), r.colour) << r.name;
    }
    MembershipCard empty(Json{{"status", "active"}, {"expired_at", ""}}, texts, {}, {});
    // An empty expiry date falls back to the start of the Unix epoch, hence 1970.
    EXPECT_EQ(text(&empty, "shop-membership-expiry"), QStringLiteral("Expired on 1/1/1970"));

    MembershipCard vip(Json{{"status", "active"}, {"status_label", "VIP"},
                            {"expired_at", formatIsoUtc(clock.nowUtcMs() + 40 * kDayMs).toStdString()}},
                       texts, {}, {});
    // A status label from the data replaces the status text, while the title still comes from the
    // kind of membership.
    EXPECT_EQ(text(&vip, "shop-membership-status"), QStringLiteral("VIP"));
    EXPECT_EQ(text(&vip, "shop-membership-title"), QStringLiteral("Active Membership"));
}

}  // namespace
}  // namespace qm
