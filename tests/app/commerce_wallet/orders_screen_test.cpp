#include "app/commerce/order_card.h"
#include "app/commerce/orders_screen.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_theme.h"
#include "tests/app/shell/app_root_fixture.h"
#include "tests/support/render.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

namespace qm::test {
namespace {

// The orders page of a signed-in account holding a completed, a pending and a refunded order.
class OrdersScreenTest : public AppRootFixture {
protected:
    void SetUp() override {
        AppRootFixture::SetUp();
        root->show();
        account = &signedIn();
        backend->addSampleWallet(*account);
        go(QStringLiteral("/order"));
        settleUi();
    }

    void TearDown() override {
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        AppRootFixture::TearDown();
    }

    RowList* list() const { return root->findChild<RowList*>(QStringLiteral("orders-list")); }

    // The cards shown: none when the list has gone for a state view.
    std::vector<OrderCard::Content> cards() const {
        RowList* shown = list();
        if (!shown || !shown->isVisible()) return {};
        return static_cast<const OrderCard::Model*>(shown->model())->items();
    }

    int rowOf(const QString& orderId) const {
        const auto shown = cards();
        const auto found = std::find_if(shown.begin(), shown.end(), [&](const auto& card) { return card.orderId == orderId; });
        return found == shown.end() ? -1 : int(found - shown.begin());
    }

    void tapCard(const QString& orderId) {
        const int row = rowOf(orderId);
        ASSERT_GE(row, 0) << orderId.toStdString();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->targetRect(row, {}).center());
        settleUi();
    }

    void click(const QString& key) {
        auto* widget = root->findChild<QWidget*>(key);
        ASSERT_TRUE(widget) << key.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settleUi();
    }

    QString pendingId() const {
        for (const auto& order : account->orders)
            if (order["status"] == "pending") return QString::fromStdString(order["id"].get<std::string>());
        return {};
    }

    DemoBackend::Account* account = nullptr;
};

TEST_F(OrdersScreenTest, ChipsFilterByTheExactStatus) {
    ASSERT_EQ(cards().size(), 3u);
    click(QStringLiteral("orders-chip-completed"));
    ASSERT_EQ(cards().size(), 1u);
    EXPECT_EQ(cards().front().status, QStringLiteral("completed"));
    click(QStringLiteral("orders-chip-pending"));
    ASSERT_EQ(cards().size(), 1u);
    EXPECT_EQ(cards().front().orderId, pendingId());
    click(QStringLiteral("orders-chip-all"));
    EXPECT_EQ(cards().size(), 3u);
}

TEST_F(OrdersScreenTest, PendingOrderIsCancelledFromItsDetailsOnce) {
    const QString id = pendingId();
    tapCard(id);
    auto* cancel = root->findChild<QAbstractButton*>(QStringLiteral("order-cancel"));
    ASSERT_TRUE(cancel) << "a pending order offers Cancel Order";
    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    settleUi();
    settleUi();
    EXPECT_EQ(requestsTo("DELETE", qPrintable(QStringLiteral("/v1/order/") + id)), 1u);
    click(QStringLiteral("orders-chip-pending"));
    EXPECT_TRUE(cards().empty()) << "the reload shows the order cancelled";
    EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("orders-empty")));
}

TEST_F(OrdersScreenTest, CompletedOrderOffersOnlyClose) {
    const auto completed = std::find_if(account->orders.begin(), account->orders.end(),
                                        [](const auto& order) { return order["status"] == "completed"; });
    tapCard(QString::fromStdString((*completed)["id"].get<std::string>()));
    EXPECT_FALSE(root->findChild<QAbstractButton*>(QStringLiteral("order-cancel")));
    EXPECT_TRUE(root->findChild<QAbstractButton*>(QStringLiteral("order-details-close")));
}

TEST_F(OrdersScreenTest, FailedLoadShowsTheErrorStateWithRetry) {
    service.on({"GET", "/v1/order"}, FakeService::json(500, QStringLiteral("Orders are resting")).withStatus(500));
    click(QStringLiteral("orders-refresh"));
    EXPECT_TRUE(settleUntil([this] { return root->findChild<QWidget*>(QStringLiteral("orders-error")) != nullptr; }));
    EXPECT_TRUE(cards().empty()) << "the error state hides the list";
}

TEST_F(OrdersScreenTest, Screenshots) {
    const QString dir = test::renderDir(QStringLiteral("screens"));
    for (const bool dark : {false, true}) {
        ActiveTheme::instance().setTheme(dark ? darkTheme() : lightTheme(), ui::Animate::No);
        for (const double width : {390.0, 1100.0}) {
            setWidth(width);
            settleUi();
            const QImage shot = render(*root);
            EXPECT_FALSE(isBlank(shot));
            shot.save(dir + QStringLiteral("/orders_%1_%2.png").arg(dark ? "dark" : "light").arg(int(width)));
        }
    }
}

}  // namespace
}  // namespace qm::test
