#include "macos/host/ui_driver.h"
#include "platform/toolkit/ui/animation_controller.h"

#include <QLineEdit>
#include <QListView>
#include <QLocalSocket>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

using Json = nlohmann::ordered_json;

enum class OnScroll { Rebuild, Remove };

// A page whose keyed view lies below the fold and that, once scrolled, replaces (or drops)
// that view from the event loop, as a page that redraws when its data arrives does.
class RebuildingPage : public QScrollArea {
public:
    RebuildingPage(const QString& key, bool editor, OnScroll onScroll) : m_key(key), m_editor(editor), m_onScroll(onScroll) {
        setObjectName(QStringLiteral("rebuilding-page"));
        auto* content = new QWidget;
        m_column = new QVBoxLayout(content);
        m_column->addSpacing(2000);
        setWidget(content);
        setWidgetResizable(true);
        m_view = makeView();
        m_column->addWidget(m_view);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { rebuildOnce(); }, Qt::QueuedConnection);
    }

    QWidget* view() const { return m_view; }
    int clicks() const { return m_clicks; }
    bool rebuilt() const { return m_rebuilt; }

private:
    QWidget* makeView() {
        QWidget* view = m_editor ? static_cast<QWidget*>(new QLineEdit) : new QPushButton(QStringLiteral("Buy"));
        view->setObjectName(m_key);
        if (auto* button = qobject_cast<QPushButton*>(view)) connect(button, &QPushButton::clicked, this, [this] { ++m_clicks; });
        return view;
    }

    void rebuildOnce() {
        if (std::exchange(m_rebuilt, true)) return;
        // The new view is made before the old one goes, so it cannot take the freed one's place.
        QWidget* fresh = m_onScroll == OnScroll::Rebuild ? makeView() : nullptr;
        delete std::exchange(m_view, fresh);
        if (!fresh) return;
        m_column->addWidget(fresh);
        fresh->show();
    }

    QString m_key;
    bool m_editor;
    OnScroll m_onScroll;
    QVBoxLayout* m_column;
    QWidget* m_view = nullptr;
    int m_clicks = 0;
    bool m_rebuilt = false;
};

struct RebuildCase {
    const char* name;
    Json request;
    bool editor;
    OnScroll onScroll;
    Json answer;
};

class UiDriverRebuildTest : public testing::TestWithParam<RebuildCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QM_UI_DRIVER_SOCKET", m_dir.filePath(QStringLiteral("driver.sock")).toUtf8());
    }
    void TearDown() override { qunsetenv("QM_UI_DRIVER_SOCKET"); }

    // Arms the driver on `window`, shows it and connects `socket` to the driver.
    void drive(QWidget& window, QLocalSocket& socket) {
        UiDriver::installFromEnvironment(window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        socket.connectToServer(m_dir.filePath(QStringLiteral("driver.sock")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5000));
    }

    // The driver answers from this thread's event loop, so the request is sent and its
    // answer awaited without blocking it.
    Json ask(QLocalSocket& socket, const Json& request) {
        socket.write(QByteArray::fromStdString(request.dump()) + '\n');
        if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, 5000)) return Json();
        return Json::parse(socket.readLine().toStdString(), nullptr, false);
    }

    QTemporaryDir m_dir;
};

// Scrolling the view into place let the page rebuild, and the driver then pressed (and read
// the size of) the view the page had just freed: the host crashed on a click while a page loaded.
TEST_P(UiDriverRebuildTest, InputGoesToTheViewThatHasTheKeyAfterEventsRan) {
    const RebuildCase& c = GetParam();
    RebuildingPage page(QString::fromStdString(c.request.value("key", std::string())), c.editor, c.onScroll);
    page.resize(320, 240);
    QLocalSocket socket;
    ASSERT_NO_FATAL_FAILURE(drive(page, socket));
    EXPECT_EQ(ask(socket, c.request), c.answer);
    EXPECT_TRUE(page.rebuilt()) << "the page did not rebuild while the driver ran events";
    if (c.onScroll == OnScroll::Remove) return;
    ASSERT_TRUE(page.view());
    if (c.editor) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(page.view())->text(), QStringLiteral("ada"));
    } else {
        EXPECT_EQ(page.clicks(), 1);
    }
}

const Json kOk{{"ok", true}};

INSTANTIATE_TEST_SUITE_P(
    UiDriver, UiDriverRebuildTest,
    testing::Values(
        RebuildCase{"ClickOnARebuiltView", {{"command", "click"}, {"key", "shop-product-1"}}, false, OnScroll::Rebuild, kOk},
        RebuildCase{"HeldPressOnARebuiltView", {{"command", "click"}, {"key", "shop-product-1"}, {"holdMs", 50}}, false,
                    OnScroll::Rebuild, kOk},
        RebuildCase{"TypingIntoARebuiltEditor", {{"command", "type"}, {"key", "login-account"}, {"text", "ada"}}, true,
                    OnScroll::Rebuild, kOk},
        RebuildCase{"ClickOnAViewThatWent", {{"command", "click"}, {"key", "shop-product-1"}}, false, OnScroll::Remove,
                    Json{{"ok", false}, {"error", "no visible view shop-product-1"}}},
        RebuildCase{"KeyIntoAnEditorThatWent", {{"command", "key"}, {"key", "login-account"}, {"code", int(Qt::Key_Return)}}, true,
                    OnScroll::Remove, Json{{"ok", false}, {"error", "no visible view login-account"}}}),
    [](const auto& info) { return std::string(info.param.name); });

class UiDriverRowTest : public UiDriverRebuildTest {};

// Painted rows have no widget: the driver names them by the list's key and the row's number.
TEST_F(UiDriverRowTest, AddressesTheRowsOfAListView) {
    QStringList rows;
    for (int row = 0; row < 60; ++row) rows << QStringLiteral("Order %1").arg(row);
    QStringListModel model(rows);
    QListView list;
    list.setObjectName(QStringLiteral("orders-list"));
    list.setModel(&model);
    list.resize(320, 240);
    QSignalSpy clicked(&list, &QListView::clicked);
    QLocalSocket socket;
    ASSERT_NO_FATAL_FAILURE(drive(list, socket));
    const std::pair<Json, Json> exchanges[] = {
        {{{"command", "count"}, {"key", "orders-list#"}}, {{"ok", true}, {"count", 60}}},
        {{{"command", "find"}, {"key", "orders-list#2"}}, {{"ok", true}, {"found", true}, {"text", "Order 2"}}},
        {{{"command", "find"}, {"key", "orders-list#60"}}, {{"ok", true}, {"found", false}}},
        {{{"command", "find"}, {"key", "orders-list#2/pay"}}, {{"ok", true}, {"found", false}}},
        {{{"command", "click"}, {"key", "orders-list#45"}}, kOk},
        {{{"command", "click"}, {"key", "orders-list#60"}}, {{"ok", false}, {"error", "no visible row orders-list#60"}}},
        {{{"command", "type"}, {"key", "orders-list#1"}, {"text", "a"}}, {{"ok", false}, {"error", "a row takes clicks only"}}},
    };
    for (const auto& [request, answer] : exchanges) EXPECT_EQ(ask(socket, request), answer) << request.dump();
    ASSERT_EQ(clicked.size(), 1) << "the row below the fold was scrolled into view and pressed";
    EXPECT_EQ(clicked.first().first().toModelIndex().row(), 45);
    const Json text = ask(socket, {{"command", "find"}, {"key", "orders-list"}});
    EXPECT_EQ(QString::fromStdString(text.value("text", std::string())).split(QLatin1Char('\n')), rows);
}

// Frames were taken at fixed waits, some mid-animation: "settle" answers once the window is still.
TEST_F(UiDriverRebuildTest, SettleAnswersOnceRunsThatEndHaveEndedAndIgnoresSpinners) {
    QWidget window;
    QLocalSocket socket;
    ASSERT_NO_FATAL_FAILURE(drive(window, socket));

    ui::AnimationController spinner(Millis(400), &window);
    spinner.repeat(false);
    ui::AnimationController sheet(Millis(150), &window);
    sheet.forward();
    EXPECT_EQ(ask(socket, {{"command", "settle"}}), kOk);
    EXPECT_EQ(sheet.status(), ui::AnimationController::Status::Completed) << "answered before the run ended";
    EXPECT_TRUE(spinner.isAnimating());

    sheet.setDuration(Millis(3'000));
    sheet.forward(0);
    EXPECT_EQ(ask(socket, {{"command", "settle"}, {"timeoutMs", 100}}), (Json{{"ok", false}, {"error", "the window still moves"}}));
    EXPECT_EQ(ask(socket, {{"command", "settle"}, {"timeoutMs", 60'000}}), (Json{{"ok", false}, {"error", "a settle waits at most 10 s"}}));
}

}  // namespace
}  // namespace qm::test
