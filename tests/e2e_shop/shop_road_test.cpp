/*
 * Opens the shop in a window within the test process and checks the plans' prices, then the
 * checkout's total while the quantity goes from one to two to six. Widgets are found by object
 * name, and texts are polled because they can arrive later than the widgets that show them.
 */
#include "support/render.h"
#include "tests/e2e/host_window_fixture.h"

#include <QLabel>
#include <QTest>

namespace qm::test {
namespace {

class ShopRoadTest : public HostWindowFixture {
protected:
    // Looks the label up afresh at each poll, so it may appear late or be replaced; a missing one
    // is no match.
    bool waitForText(const char* key, const QString& text) {
        return QTest::qWaitFor([&] {
            auto* label = visible<QLabel>(QString::fromLatin1(key));
            return label && label->text() == text;
        }, kRoadTimeoutMs);
    }

    // Gives an empty string when no such label is visible, which lets failure messages call it at
    // any time.
    QString textOf(const char* key) const {
        auto* label = visible<QLabel>(QString::fromLatin1(key));
        return label ? label->text() : QString();
    }
};

TEST_F(ShopRoadTest, TheShopTabShowsThePlansAndTheCheckoutTotalsTheQuantity) {
    openWindow();

    clickWhenShown(QStringLiteral("tab-button-1"));
    ASSERT_TRUE(waitShown(QStringLiteral("shop-screen")));
    for (const char* plan : {"shop-product-1", "shop-product-2", "shop-product-3"}) {
        ASSERT_TRUE(waitShown(QString::fromLatin1(plan))) << plan;
    }
    // The price label has the same name in each card, so the search starts from the card. The card
    // must be visible already, as the loop above has ensured.
    const auto priceOf = [&](const char* plan) {
        auto* label = visible(QString::fromLatin1(plan))->findChild<QLabel*>(QStringLiteral("shop-product-price"));
        return label ? label->text() : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return priceOf("shop-product-1") == QLatin1String("A$9.99"); }, kRoadTimeoutMs));
    EXPECT_EQ(priceOf("shop-product-2"), QStringLiteral("A$89.99"));
    EXPECT_EQ(priceOf("shop-product-3"), QStringLiteral("A$159.99"));

    clickWhenShown(QStringLiteral("shop-product-1"));
    ASSERT_TRUE(waitForText("checkout-total", QStringLiteral("A$9.99"))) << textOf("checkout-total").toStdString();
    clickWhenShown(QStringLiteral("checkout-plus"));
    // Two at 9.99 make 19.98.
    EXPECT_TRUE(waitForText("checkout-total", QStringLiteral("A$19.98"))) << textOf("checkout-total").toStdString();
    clickWhenShown(QStringLiteral("checkout-pick-6"));
    // Picking six sets the quantity and does not add to the two: 6 x 9.99 = 59.94, where eight
    // would make 79.92. The duration follows the same count, 6 x 30 = 180 days.
    EXPECT_TRUE(waitForText("checkout-total", QStringLiteral("A$59.94"))) << textOf("checkout-total").toStdString();
    EXPECT_TRUE(waitForText("checkout-total-duration", QStringLiteral("180 days")));

    // The sheet's entry ends before the window is kept for a look.
    QTest::qWait(400);
    const QImage shot = render(*window);
    EXPECT_FALSE(isBlank(shot));
    shot.save(QStringLiteral(QM_SHOT_DIR "/e2e_shop_checkout.png"));
}

}  // namespace
}  // namespace qm::test
