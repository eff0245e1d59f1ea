#include "app/commerce/card_form.h"
#include "app/commerce/method_tile.h"
#include "app/commerce/payment_method.h"
#include "app/commerce/payment_sheet.h"
#include "app/commerce/payment_step_views.h"
#include "app/commerce/payment_view_kit.h"
#include "app/commerce/promo_code.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/button.h"
#include "app/kit/callout.h"
#include "app/kit/qr_code.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/text_field.h"
#include "support/qr_reader.h"
#include "support/render.h"
#include "tests/app/commerce_payment/payment_fixture.h"
#include "tests/support/scroll_bars.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace qm::test {
namespace {

struct Look {
    const char* name;
    // A function rather than a theme, so that the theme is made when the test runs and not while
    // the parameters are set up.
    AppTheme (*theme)();
};
// GoogleTest finds this by its name and prints the look's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const Look& look, std::ostream* out) { *out << look.name; }

// The sheet over a page of a root that has the English catalogue and an overlay host, the
// way the shop opens it; every input is a real mouse or key event.
class PaymentSheetViewTest : public PaymentFixture, public testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        PaymentFixture::SetUp();
        ActiveTheme::instance().setTheme(GetParam().theme(), ui::Animate::No);
        root = std::make_unique<QWidget>();
        auto* scope = new LocalizationScope(root.get());
        scope->setLocale(AppLocale::fromTag(u"en"));
        ui::OverlayHost::install(root.get());
        page = new QWidget(root.get());
        // The layout takes its measures from this override, so it has to agree with the size given
        // to root below.
        ui::MediaData media;
        media.size = QSizeF(430, 900);
        ui::overrideMediaData(root.get(), media);
        root->resize(430, 900);
        root->show();
        // QApplication::focusWidget() returns null without an active window, and the focus checks
        // rely on it.
        QApplication::setActiveWindow(root.get());
    }

    void TearDown() override {
        // The widgets go before the services they were built on. The theme belongs to the whole
        // process, so it is put back to light for whatever runs next.
        root.reset();
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        PaymentFixture::TearDown();
    }

    // Sets view and state to a new sheet. Both are usable only while that sheet lives, since a
    // closed sheet is freed; after a close, tests look at closes and the overlay host instead.
    void openSheet(bool waitForOrder = true) {
        // The amount of 1999 differs on purpose from the plan's price of 999, so the header's
        // A$19.99 shows which of the two is used.
        view = new PaymentSheet(page, PaymentSheetRequest{monthlyPlan(), 1999, 1}, services());
        state = &view->state();
        QObject::connect(state, &PaymentSheetState::closeRequested, [this](std::optional<Json> result) { closes.push_back(result); });
        // The task is a parameter of the coroutine, so the coroutine's frame owns it until the
        // sheet is done. Its result is dropped because the signal above records it already.
        detach([](QCoro::Task<std::optional<Json>> shown) -> QCoro::Task<> { co_await std::move(shown); }(presentPaymentSheet(page, view)),
               "test sheet");
        settleUi();
        if (waitForOrder) {
            ASSERT_TRUE(settle([this] { return state->state() == PaymentState::selectMethod; }));
        }
        // Once more after the order has come, to let the view change from the processing step to
        // the choice of method.
        settleUi();
    }

    // Moves virtual time by 15 times 50 ms, that is 750 ms. One call stays below the 1 s after
    // which a paid sheet closes, but two in a row go past it.
    void settleUi() {
        for (int i = 0; i < 15; ++i) {
            QTest::qWait(2);
            clock.advance(50ms);
        }
    }

    // A missing widget is reported but does not stop the test, and the caller then holds null;
    // check the result before using it where the widget may be absent.
    template <typename T>
    T* find(const QString& name) const {
        T* found = view->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Ends with settleUi(), so 750 ms of virtual time have passed when it returns. Where that is
    // too much, send the mouse event directly.
    void click(QWidget* target) {
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        settleUi();
    }

    // The same button serves every step and only its label changes, which makes the label a sign
    // of the step on view.
    QString footerRight() const { return view->findChild<Button*>(QStringLiteral("payment-continue"))->text(); }

    // Saves one picture for each step and look; the look in the file name keeps the light and dark
    // runs from overwriting each other. This too runs settleUi() first and so moves the clock by
    // 750 ms.
    void shoot(const char* step) {
        settleUi();
        const QImage image = test::render(*view);
        EXPECT_FALSE(test::isBlank(image)) << step;
        const QString dir = test::renderDir(QStringLiteral("payment_sheet"));
        image.save(QStringLiteral("%1/%2_%3.png").arg(dir, QLatin1String(step), QLatin1String(GetParam().name)));
    }

    std::unique_ptr<QWidget> root;
    QWidget* page = nullptr;
    PaymentSheet* view = nullptr;
    PaymentSheetState* state = nullptr;
};

TEST_P(PaymentSheetViewTest, CardPaymentTypedByHand) {
    // The answer is held long enough to look at the processing step: openSheet() uses 1.5 s of
    // virtual time and shoot() another 0.75 s, well short of 10 s.
    service.on({"POST", "/v1/order"}, [this](const RecordedRequest& request) { return backend->answer(request).after(10s); });
    openSheet(false);
    EXPECT_EQ(state->state(), PaymentState::processing);
    shoot("processing");
    clock.advance(10s);
    ASSERT_TRUE(settle([this] { return state->state() == PaymentState::selectMethod; }));
    settleUi();
    auto* header = find<QLabel>(QStringLiteral("payment-sheet-amount"));
    EXPECT_EQ(header->text(), QStringLiteral("A$19.99"));
    // Nothing can be continued until a method is chosen; the button is enabled further down, after
    // the card tile is clicked.
    EXPECT_FALSE(find<Button>(QStringLiteral("payment-continue"))->isEnabled());
    EXPECT_NE(view->findChild<MethodTileView*>(QStringLiteral("payment-method-alipay")), nullptr);
    // The order lists balance, but it gets no tile, so the plain findChild() is used here: find()
    // would report the expected null as a failure.
    EXPECT_EQ(view->findChild<MethodTileView*>(QStringLiteral("payment-method-balance")), nullptr);

    // A 20 % promo typed in lower case with a blank and a hyphen.
    auto* promo = find<ui::TextField>(QStringLiteral("promo-field"));
    QTest::keyClicks(promo->editor(), QStringLiteral("spring-2 0"));
    EXPECT_EQ(promo->text(), QStringLiteral("SPRING20"));
    // The click moves only the clock; the answer to the promo request still has to be awaited.
    click(find<QWidget>(QStringLiteral("promo-apply")));
    ASSERT_TRUE(settle([this] { return state->promoCode().has_value(); }));
    settleUi();
    EXPECT_EQ(find<QLabel>(QStringLiteral("promo-applied"))->text(), QStringLiteral("Applied SPRING20 (20% off)"));
    EXPECT_EQ(header->text(), QStringLiteral("A$19.99")) << "the amount stays";
    EXPECT_EQ(find<ui::Card>(QStringLiteral("promo-box"))->cardStyle().borderColor, kPaymentGreen) << "the box turns green";

    click(find<MethodTileView>(QStringLiteral("payment-method-card")));
    EXPECT_TRUE(find<MethodTileView>(QStringLiteral("payment-method-card"))->isSelected());
    EXPECT_TRUE(find<Button>(QStringLiteral("payment-continue"))->isEnabled());
    shoot("select_method");

    click(find<Button>(QStringLiteral("payment-continue")));
    ASSERT_EQ(state->state(), PaymentState::cardInput);
    EXPECT_EQ(footerRight(), QStringLiteral("Pay Now"));
    auto* number = find<QLineEdit>(QStringLiteral("card-number-field"));
    auto* expiry = find<QLineEdit>(QStringLiteral("card-expiry-field"));
    auto* cvc = find<QLineEdit>(QStringLiteral("card-cvc-field"));
    const auto brandMarks = [this] {
        QList<ui::IconView*> shown;
        auto* marks = find<QWidget>(QStringLiteral("card-brand-indicator"));
        // isVisibleTo() asks whether a mark would show within its parent, so marks hidden for the
        // current brand are left out whatever the state of the window.
        for (auto* mark : marks->findChildren<ui::IconView*>()) {
            if (mark->isVisibleTo(marks)) shown << mark;
        }
        return shown;
    };
    EXPECT_EQ(brandMarks().size(), 3) << "the usual brands while none is known";
    click(number);
    QTest::keyClicks(number, QStringLiteral("3782"));
    EXPECT_EQ(state->cardBrand(), CardType::amex);
    ASSERT_EQ(brandMarks().size(), 1) << "only the known brand's logo";
    settleUi();
    // QRect::right() is x plus width minus 1, so a mark flush with the right edge ends at the
    // parent's width minus 1.
    EXPECT_EQ(brandMarks()[0]->geometry().right(), find<QWidget>(QStringLiteral("card-brand-indicator"))->width() - 1)
        << "at the end of the number";
    EXPECT_EQ(cvc->maxLength(), 4);
    // Starts the number afresh, so the limit for the security code must follow the brand back from
    // four digits to three.
    number->clear();
    QTest::keyClicks(number, QStringLiteral("4242424242424242"));
    EXPECT_EQ(number->text(), QStringLiteral("4242 4242 4242 4242"));
    EXPECT_EQ(cvc->maxLength(), 3);
    // The move of the focus is looked at only after the interface has settled.
    settleUi();
    EXPECT_EQ(QApplication::focusWidget(), expiry) << "the focus moves on after 16 digits";
    // Only digits are typed; the field puts in the slash itself.
    QTest::keyClicks(expiry, QStringLiteral("1239"));
    EXPECT_EQ(expiry->text(), QStringLiteral("12/39"));
    settleUi();
    EXPECT_EQ(QApplication::focusWidget(), cvc);
    EXPECT_FALSE(find<Button>(QStringLiteral("payment-continue"))->isEnabled());
    // The fourth digit must be dropped, because the Visa number has set the limit to three.
    QTest::keyClicks(cvc, QStringLiteral("1234"));
    EXPECT_EQ(cvc->text(), QStringLiteral("123"));
    // The code is shown as three bullet characters, while text() still holds the digits.
    EXPECT_EQ(cvc->displayText(), QString(3, QChar(0x2022)));
    settleUi();
    EXPECT_TRUE(find<Button>(QStringLiteral("payment-continue"))->isEnabled());
    // "Pay Now" in the theme's primary, as every other primary button.
    auto* payNow = find<Button>(QStringLiteral("payment-continue"));
    // Taken at an eighth of the width and half the height, where the button's background shows
    // beside its centred label.
    EXPECT_EQ(payNow->grab().toImage().pixelColor(payNow->width() / 8, payNow->height() / 2),
              ActiveTheme::instance().colors().primary);
    shoot("card_form");

    // Virtual time stands still until the payment has gone through: the sheet closes a second
    // after it, so time run while a busy machine was still paying closed (and freed) the sheet
    // before its success step was taken.
    auto* pay = find<Button>(QStringLiteral("payment-continue"));
    // Sent directly instead of through click(), whose settleUi() would move virtual time.
    QTest::mouseClick(pay, Qt::LeftButton, {}, pay->rect().center());
    ASSERT_TRUE(settle([this] { return state->state() == PaymentState::success; }));
    // Once the payment has gone through there is nothing left to cancel.
    EXPECT_FALSE(find<Button>(QStringLiteral("payment-cancel"))->isEnabled());
    // Takes 750 ms of the closing delay and so still finds the sheet open; the advance below
    // completes the delay.
    shoot("success");
    clock.advance(1s);
    settleUi();
    ASSERT_EQ(closes.size(), 1u);
    // SPRING20 takes 20 percent, less than the full price, so cashback is due.
    EXPECT_EQ((*closes[0])["cashback_credited"], true);
    EXPECT_TRUE(ui::OverlayHost::of(page)->modals().isEmpty());
}

// Before, the sheet showed the platform's scroll bars with arrows.
TEST_P(PaymentSheetViewTest, SmallestWindowScrollsWithTheKitsBarsAndKeepsTheFooterInView) {
    // Replaces the size from SetUp before the sheet is built, so that its first layout is already
    // made for the small window.
    ui::MediaData media;
    media.size = QSizeF(728, 450);
    ui::overrideMediaData(root.get(), media);
    root->resize(728, 450);
    openSheet();
    EXPECT_EQ(areasWithPlatformScrollBars(view), QStringList());
    auto* next = find<Button>(QStringLiteral("payment-continue"));
    ASSERT_TRUE(next);
    // The button's geometry is relative to its own parent, so it is mapped to root first;
    // contains() then asks for the whole button to lie inside the window.
    const QRect inWindow(next->mapTo(root.get(), QPoint(0, 0)), next->size());
    EXPECT_TRUE(root->rect().contains(inWindow)) << inWindow.y() << "+" << inWindow.height();
}

// Before, the apply button kept its usual width and cut a longer label.
TEST_P(PaymentSheetViewTest, PromoApplyButtonWidensToItsLabelInTheLongestLanguage) {
    // Set before the sheet opens, so that it is built with the Tamil texts.
    LocalizationScope::of(page)->setLocale(AppLocale::fromTag(u"ta"));
    // Both a small and a large window are tried, because the button's usual width goes through
    // scaledSpacing(). Each round opens a sheet of its own and cancels it at the end.
    for (const QSize window : {QSize(728, 450), QSize(1440, 900)}) {
        ui::MediaData media;
        media.size = QSizeF(window);
        ui::overrideMediaData(root.get(), media);
        root->resize(window);
        openSheet();
        auto* apply = find<Button>(QStringLiteral("promo-apply"));
        ASSERT_TRUE(apply);
        EXPECT_EQ(apply->text(), catalogueOf(page)->apply());
        // A size hint no wider than the button means that the label has all the room it asks for.
        EXPECT_LE(apply->sizeHint().width(), apply->width()) << window.width();
        EXPECT_GE(apply->width(), int(scaledSpacing(96))) << "never narrower than its usual width";
        auto* field = find<ui::TextField>(QStringLiteral("promo-field"));
        ASSERT_TRUE(field);
        // Two rectangles that do not overlap intersect in a null QRect.
        EXPECT_EQ(field->geometry().intersected(apply->geometry()), QRect()) << "the field keeps to its own place";
        click(find<Button>(QStringLiteral("payment-cancel")));
        ASSERT_TRUE(settle([this] { return !closes.empty(); }));
        // Without this the next round's wait would end at once on the old entry.
        closes.clear();
    }
}

TEST_P(PaymentSheetViewTest, CheckoutAddressShowsAQrCodeThatReadsBackAndTheCashback) {
    openSheet();
    // Set through the controller, as typing a code by hand is covered by the card test.
    state->setPromoText(QStringLiteral("SPRING20"));
    state->applyPromoCode();
    ASSERT_TRUE(settle([this] { return state->promoCode().has_value(); }));
    click(find<MethodTileView>(QStringLiteral("payment-method-wechat_pay")));
    click(find<Button>(QStringLiteral("payment-continue")));
    ASSERT_TRUE(settle([this] { return state->state() == PaymentState::qrCode; }));
    settleUi();
    auto* qr = find<QrCode>(QStringLiteral("payment-qr-code"));
    // Reads the code from the rendered pixels, so its size, contrast and quiet margin in both
    // themes are checked together with its content.
    EXPECT_EQ(readQrCode(test::render(*qr)), *state->redirectUrl());
    const QString texts = view->findChild<QWidget*>(QStringLiteral("payment-qr-step"))->findChildren<QLabel*>().constFirst()->text();
    EXPECT_EQ(texts, QStringLiteral("Open WeChat on another device and scan this code to pay."));
    // 20 % of 19.99 is 3.998, shown as 4.00.
    EXPECT_EQ(find<Callout>(QStringLiteral("payment-cashback-note"))->text(), QStringLiteral("Cashback of A$4.00 will be credited to your wallet after payment."));
    // Read rather than assumed, because the click and settleUi() have already moved the clock by
    // an amount that need not end on a full countdown.
    const int shown = state->countdownSeconds();
    EXPECT_EQ(footerRight(), QStringLiteral("Please Wait... %1s").arg(shown));
    clock.advance(1s);
    // Gives the event loop a turn to bring the label up to date without moving the clock any
    // further.
    QTest::qWait(2);
    EXPECT_EQ(footerRight(), QStringLiteral("Please Wait... %1s").arg(shown - 1));
    shoot("qr_code");

    click(find<Button>(QStringLiteral("payment-cancel")));
    ASSERT_TRUE(settle([this] { return !closes.empty(); }));
    // Cancelled while waiting for the payment, so there is no result.
    EXPECT_FALSE(closes[0]);
}

TEST_P(PaymentSheetViewTest, WaitingAndErrorSteps) {
    // The first payment is pending and names no address to open, which leads to the waiting step
    // instead of a QR code; the second is refused and leads to the error step.
    service.on({"POST", "/v1/payment"}, inSequence({FakeService::json(0, QStringLiteral("ok"), Json{{"id", 7}, {"status", "pending"}}),
                                                    FakeService::json(400, QStringLiteral("BadRequest: insufficient wallet balance"))}));
    // The status stays pending however often it is asked for, so the waiting step cannot end by
    // itself while it is looked at.
    service.onPrefix({"PUT", "/v1/confirm/payment/"}, [](const RecordedRequest&) { return FakeService::json(0, QStringLiteral("ok"), Json{{"status", "pending"}}); });
    openSheet();
    click(find<MethodTileView>(QStringLiteral("payment-method-alipay")));
    click(find<Button>(QStringLiteral("payment-continue")));
    ASSERT_TRUE(settle([this] { return state->state() == PaymentState::polling; }));
    settleUi();
    const int shown = state->countdownSeconds();
    EXPECT_EQ(find<QLabel>(QStringLiteral("payment-next-check"))->text(), QStringLiteral("Next check in %1s").arg(shown));
    // Three seconds stay within the current round of 15, so the number simply falls by three.
    clock.advance(3s);
    QTest::qWait(2);
    EXPECT_EQ(find<QLabel>(QStringLiteral("payment-next-check"))->text(), QStringLiteral("Next check in %1s").arg(shown - 3));
    shoot("waiting");

    // "Try Again" needs an error: a new order is refused with a balance complaint.
    click(find<Button>(QStringLiteral("payment-cancel")));
    ASSERT_TRUE(settle([this] { return !closes.empty(); }));
    closes.clear();
    // view and state now belong to a new sheet, whose payment request takes the second answer of
    // the sequence.
    openSheet();
    click(find<MethodTileView>(QStringLiteral("payment-method-alipay")));
    click(find<Button>(QStringLiteral("payment-continue")));
    ASSERT_TRUE(settle([this] { return state->state() == PaymentState::error; }));
    settleUi();
    EXPECT_EQ(find<QLabel>(QStringLiteral("payment-sheet-title"))->text(), QStringLiteral("Payment Failed"));
    // The service's raw complaint is turned into the sheet's own wording.
    EXPECT_EQ(find<QLabel>(QStringLiteral("payment-error-message"))->text(), QStringLiteral("Insufficient balance"));
    EXPECT_EQ(footerRight(), QStringLiteral("Try Again"));
    EXPECT_EQ(find<Button>(QStringLiteral("payment-cancel"))->text(), QStringLiteral("Close"));
    shoot("error");
}

TEST_P(PaymentSheetViewTest, RefusedMethodClosesTheSheetAndOpensComingSoon) {
    service.on({"POST", "/v1/payment"}, FakeService::json(400, QStringLiteral("Invalid payment_method: alipay")));
    openSheet();
    click(find<MethodTileView>(QStringLiteral("payment-method-alipay")));
    click(find<Button>(QStringLiteral("payment-continue")));
    // Waits for exactly one modal with the dialog's name, which also shows that the sheet's own
    // modal has gone.
    ASSERT_TRUE(settle([this] { return ui::OverlayHost::of(page)->modals().size() == 1 &&
                                       ui::OverlayHost::of(page)->modals()[0]->content()->objectName() == QStringLiteral("payment-method-unavailable"); }));
    auto* dialog = ui::OverlayHost::of(page)->modals()[0]->content();
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog-title"))->text(), QStringLiteral("Coming Soon"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("dialog-text"))->text(),
              QStringLiteral("This payment method is not available yet. Please select another payment method."));
    // Title and text are the only labels.
    EXPECT_EQ(dialog->findChildren<QLabel*>().size(), 2);
    auto* ok = dialog->findChild<ui::Button*>(QStringLiteral("payment-method-unavailable-ok"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    // The clock is stepped here so that a closing that takes virtual time can come to its end.
    ASSERT_TRUE(settle([this] { return ui::OverlayHost::of(page)->modals().isEmpty(); }, 50ms));
    // The order is not cancelled, in keeping with the controller's behaviour in the flow tests.
    EXPECT_EQ(prefixCount("DELETE", QStringLiteral("/v1/order/")), 0u);
}

INSTANTIATE_TEST_SUITE_P(Looks, PaymentSheetViewTest, testing::Values(Look{"light", &lightTheme}, Look{"dark", &darkTheme}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaymentMethods, TilesFollowTheBuild) {
    const CatalogueEn texts;
    // Of these four, the direct build shows card alone and the store build apple alone; balance
    // and qr get a tile in neither.
    const QStringList order{"balance", "card", "apple", "qr"};
    const auto direct = methodTiles(order, false, texts);
    ASSERT_EQ(direct.size(), 1);
    EXPECT_EQ(direct[0].id, QStringLiteral("card"));
    EXPECT_EQ(direct[0].badges.size(), 3);
    const auto store = methodTiles(order, true, texts);
    ASSERT_EQ(store.size(), 1);
    EXPECT_EQ(store[0].id, QStringLiteral("apple"));
    EXPECT_EQ(store[0].title, QStringLiteral("Apple Pay"));
    EXPECT_TRUE(methodTiles({}, false, texts).isEmpty());
    EXPECT_EQ(methodTiles({"zip", "klarna"}, false, texts)[1].subtitle, QStringLiteral("Pay later in 4 interest-free payments"));
}

TEST(PaymentViews, CashbackRoundsHalvesAwayFromZero) {
    // 20 percent of 1999 is 399.8, which gives 400, the A$4.00 of the QR step. One percent of 250
    // is exactly 2.5 and goes up to 3, where rounding halves to even would give 2.
    EXPECT_EQ(cashbackCents(1999, 20), 400);
    EXPECT_EQ(cashbackCents(250, 1), 3);  // 2.5 cents
    EXPECT_EQ(cashbackCents(1000, 15), 150);
}

TEST(PromoPattern, EightCapitalsOrDigitsOrTheSample) {
    EXPECT_TRUE(promoPatternMatches(u"SPRING20"));
    EXPECT_TRUE(promoPatternMatches(QString::fromLatin1(kSamplePromoCode)));
    // The pattern takes capitals only and exactly eight characters, the sample aside. Tidying what
    // the user types is left to promoFieldText(), which drops hyphens and blanks, raises the
    // letters and cuts at eight: ten letters come back as ABCDEFGH.
    EXPECT_FALSE(promoPatternMatches(u"spring20"));
    EXPECT_FALSE(promoPatternMatches(u"SPRING2"));
    EXPECT_FALSE(promoPatternMatches(u"SPRING200"));
    EXPECT_FALSE(promoPatternMatches(u""));
    EXPECT_EQ(promoFieldText(u"ab-12 cd"), QStringLiteral("AB12CD"));
    EXPECT_EQ(promoFieldText(u"abcdefghij"), QStringLiteral("ABCDEFGH"));
}

}  // namespace
}  // namespace qm::test
