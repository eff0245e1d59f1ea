/*
 * Drives the orders page inside the whole app against a demo backend: tests click chips, cards and
 * buttons, let the app settle, then read the list's model or the requests the backend received.
 * Changing the account's orders changes what the next load returns, which is how the reload test
 * adds a row. Two tests stand apart: one paints a single card without the app, the other saves
 * pictures of the page.
 */
#include "app/commerce/order_card.h"
#include "app/commerce/orders_screen.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_theme.h"
#include "app/kit/responsive_metrics.h"
#include "tests/app/shell/app_root_fixture.h"
#include "tests/support/render.h"

#include <QAbstractButton>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace qm::test {
namespace {

// The orders page of a signed-in account holding a completed, a pending and a refunded order.
class OrdersScreenTest : public AppRootFixture {
protected:
    // The sample orders must be in the account before the page opens, because opening it is what
    // loads them.
    void SetUp() override {
        AppRootFixture::SetUp();
        root->show();
        account = &signedIn();
        backend->addSampleWallet(*account);
        go(QStringLiteral("/order"));
        settleUi();
    }

    // The theme is global and the screenshot test ends on the dark one, so the light theme is put
    // back for whichever test runs next.
    void TearDown() override {
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        AppRootFixture::TearDown();
    }

    RowList* list() const { return root->findChild<RowList*>(QStringLiteral("orders-list")); }

    // The cards shown: none when the list has gone for a state view.
    std::vector<OrderCard::Content> cards() const {
        RowList* shown = list();
        if (!shown || !shown->isVisible()) return {};
        // The cast is unchecked and relies on the list using this model type. The rows are
        // returned by value, so a caller's copy stays as it was when the page reloads.
        return static_cast<const OrderCard::Model*>(shown->model())->items();
    }

    int rowOf(const QString& orderId) const {
        const auto shown = cards();
        // Both ends of the search come from the one copy held above; separate calls to cards()
        // would give iterators into different vectors.
        const auto found = std::find_if(shown.begin(), shown.end(), [&](const auto& card) { return card.orderId == orderId; });
        return found == shown.end() ? -1 : int(found - shown.begin());
    }

    void tapCard(const QString& orderId) {
        const int row = rowOf(orderId);
        ASSERT_GE(row, 0) << orderId.toStdString();
        // There is no widget per order to click, so the list is asked for the row's rectangle and
        // the click goes to its viewport at that point.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->targetRect(row, {}).center());
        settleUi();
    }

    void click(const QString& key) {
        auto* widget = root->findChild<QWidget*>(key);
        ASSERT_TRUE(widget) << key.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settleUi();
    }

    // Reads the backend's data and not the page, so it can serve as an independent expectation.
    // The result is empty if no order is pending.
    QString pendingId() const {
        for (const auto& order : account->orders)
            if (order["status"] == "pending") return QString::fromStdString(order["id"].get<std::string>());
        return {};
    }

    // Points at the backend's own account and is not owned here, so edits to its orders are seen
    // by later requests.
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
    // Settling once more gives a repeated request time to arrive, so the count of one below also
    // rules out a late duplicate.
    settleUi();
    EXPECT_EQ(requestsTo("DELETE", qPrintable(QStringLiteral("/v1/order/") + id)), 1u);
    // The pending chip should now match nothing, so the empty state takes the list's place.
    click(QStringLiteral("orders-chip-pending"));
    EXPECT_TRUE(cards().empty()) << "the reload shows the order cancelled";
    EXPECT_TRUE(root->findChild<QWidget*>(QStringLiteral("orders-empty")));
}

TEST_F(OrdersScreenTest, CompletedOrderOffersOnlyClose) {
    // The result is dereferenced without a check, which relies on the sample wallet holding a
    // completed order.
    const auto completed = std::find_if(account->orders.begin(), account->orders.end(),
                                        [](const auto& order) { return order["status"] == "completed"; });
    tapCard(QString::fromStdString((*completed)["id"].get<std::string>()));
    EXPECT_FALSE(root->findChild<QAbstractButton*>(QStringLiteral("order-cancel")));
    EXPECT_TRUE(root->findChild<QAbstractButton*>(QStringLiteral("order-details-close")));
}

// Before, every reload built a widget per order again; now the list shown takes the new rows.
TEST_F(OrdersScreenTest, AReloadWithANewOrderAddsItsRowToTheListShown) {
    RowList* shown = list();
    ASSERT_TRUE(shown);
    // The spies have to be attached before the refresh to see its signals. One insertion and no
    // reset show that the existing rows were kept and not rebuilt.
    QSignalSpy resets(shown->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(shown->model(), &QAbstractItemModel::rowsInserted);
    auto extra = account->orders.back();
    // The copy gets an id of its own, so it counts as a further order and not as one already
    // listed.
    extra["id"] = "o999";
    account->orders.push_back(extra);
    click(QStringLiteral("orders-refresh"));
    ASSERT_TRUE(settleUntil([this] { return cards().size() == 4; }));
    // The same pointer as before the reload means the list widget itself survived.
    EXPECT_EQ(list(), shown);
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(inserted.size(), 1);
    // The signal's arguments are the parent, the first row and the last row. The first new row is
    // 3, directly after the existing rows 0 to 2.
    EXPECT_EQ(inserted.first().at(1).toInt(), 3);
    EXPECT_EQ(cards().back().orderId, QStringLiteral("o999"));
}

TEST_F(OrdersScreenTest, FailedLoadShowsTheErrorStateWithRetry) {
    // Replaced after the first load has succeeded, so the failure hits a page that already shows
    // orders, and the error state must take over from a filled list.
    service.on({"GET", "/v1/order"}, FakeService::json(500, QStringLiteral("Orders are resting")).withStatus(500));
    click(QStringLiteral("orders-refresh"));
    EXPECT_TRUE(settleUntil([this] { return root->findChild<QWidget*>(QStringLiteral("orders-error")) != nullptr; }));
    EXPECT_TRUE(cards().empty()) << "the error state hides the list";
}

// The painted card mirrors as the widget did: right to left, its status box is at the right.
TEST(OrderCardTest, RightToLeftPutsTheStatusBoxAtTheRight) {
    ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
    updateResponsiveMetrics(MetricsMedia{420, 800, 1});
    OrderCard::Model model([](const OrderCard::Content& c) { return c.orderId; }, [](const OrderCard::Content& c) { return c.orderId; });
    model.setItems({{QStringLiteral("Monthly"), QStringLiteral("2 hours ago"), QStringLiteral("o1"), QStringLiteral("completed"),
                     QStringLiteral("Completed"), QStringLiteral("A$9.99"), {}}});
    const OrderCard card(model, nullptr);
    const int width = 360;
    const QModelIndex row = model.index(0, 0);
    const QColor green(0x4C, 0xAF, 0x50);
    // Looks for a pixel near the expected green in a range of columns. A difference of up to 11 in
    // red and green is allowed, so red 65 to 87 and green 164 to 186 match; the white background,
    // at 255, does not.
    const auto greenIn = [&](const QImage& image, int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAbs(image.pixelColor(x, y).green() - green.green()) < 12 && qAbs(image.pixelColor(x, y).red() - green.red()) < 12)
                    return true;
        return false;
    };
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QImage image(width, card.heightForWidth(row, width), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own, so it has finished with the image before
            // the pixels are read.
            QPainter painter(&image);
            card.paint(painter, image.rect(), row, RowPaintState{.direction = direction});
        }
        const bool rightToLeft = direction == Qt::RightToLeft;
        // Only the outer 80 of the 360 columns are searched on each side. Checking both sides
        // catches an icon painted at the wrong edge as well as one that is missing.
        EXPECT_EQ(greenIn(image, 0, 80), !rightToLeft) << "the status icon at the leading edge";
        EXPECT_EQ(greenIn(image, width - 80, width), rightToLeft) << "the status icon at the leading edge";
    }
}

// Saves four pictures, each theme at a phone and a desktop width, with names such as
// orders_dark_390.png. The single check is that the page is not blank; the look itself is not
// compared with anything.
TEST_F(OrdersScreenTest, Screenshots) {
    const QString dir = test::renderDir(QStringLiteral("screens"));
    for (const bool dark : {false, true}) {
        // The theme changes without animation, so no picture is taken halfway between two sets of
        // colours.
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
