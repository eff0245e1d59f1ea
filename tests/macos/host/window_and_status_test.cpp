/*
 * Checks the host window from its parts to the whole: the arithmetic of its size and position, the
 * texts for the system's status numbers, and then a real `MainWindow` with a test App loaded into
 * it. The first two are plain functions tested with tables. The window tests set the environment
 * before building a window and must call `awakeFromNib` before using its engine. They mix two
 * kinds of time, the virtual clock for limits and the real event loop for painting.
 */
#include "host_fixture.h"
#include "macos/host/main_window.h"
#include "macos/host/tunnel_status.h"
#include "macos/host/window_geometry.h"
#include "platform/storekit/store.h"

#include <QScreen>
#include <QTest>

namespace qm::test {
namespace {

// Without a screen there is no expected minimum either, only a fixed content size.
struct GeometryCase {
    const char* name;
    std::optional<ScreenFrames> screen;
    QSize content;
    std::optional<QSize> minimum;
};

// On WideScreen a third of 1920x1080 is 691200, and 1058x654 covers 691932 in the golden ratio. On
// SmallScreen the same rule would give a width of about 594, below the minimum, so the content
// becomes 720x445; PortraitScreen is raised to 1200x742 likewise. NarrowVisibleFrame shrinks the
// minimum to the 200 visible rows, while its content size still follows the full screen.
const GeometryCase kGeometry[] = {
    {"WideScreen", ScreenFrames{{0, 0, 1920, 1080}, {0, 25, 1920, 1055}}, {1058, 654}, QSize(960, 593)},
    {"SmallScreen", ScreenFrames{{0, 0, 1024, 640}, {0, 25, 1024, 615}}, {720, 445}, QSize(720, 445)},
    {"PortraitScreen", ScreenFrames{{0, 0, 1200, 1920}, {0, 25, 1200, 1895}}, {1200, 742}, QSize(1200, 742)},
    {"NarrowVisibleFrame", ScreenFrames{{0, 0, 1000, 1000}, {0, 0, 500, 200}}, {734, 454}, QSize(324, 200)},
    {"EmptyVisibleFrame", ScreenFrames{{0, 0, 1920, 1080}, {0, 0, 0, 0}}, {1058, 654}, QSize(720, 445)},
    {"NoScreen", std::nullopt, {460, 830}, std::nullopt},
};

class GeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, IsAGoldenRectangleOfAThirdOfTheScreen) {
    const GeometryCase& c = GetParam();
    const WindowGeometry geometry = initialWindowGeometry(c.screen);
    EXPECT_EQ(geometry.contentSize, c.content);
    EXPECT_EQ(geometry.minimumSize, c.minimum);
}

INSTANTIATE_TEST_SUITE_P(Window, GeometryTest, testing::ValuesIn(kGeometry), [](const auto& info) { return std::string(info.param.name); });

// Across, (1920 - 1058) / 2 = 431. Down, 25 + (1055 - 654) / 2 = 225.5, which must round up to
// 226; integer division would give 225.
TEST(WindowGeometry, CentresInTheVisibleFrame) {
    EXPECT_EQ(centredOrigin({{0, 0, 1920, 1080}, {0, 25, 1920, 1055}}, {1058, 654}), QPoint(431, 226));
}

// Events and answers agree for 0 to 5 and part outside that range, where an event says UNKNOWN but
// an answer says STOPPED. Both 2 and 4 read as STARTING.
TEST(TunnelStatus, MapsEverySystemStatus) {
    const std::vector<std::tuple<std::int64_t, const char*, const char*>> table{
        {0, "INVALID", "INVALID"}, {1, "STOPPED", "STOPPED"},   {2, "STARTING", "STARTING"}, {3, "STARTED", "STARTED"},
        {4, "STARTING", "STARTING"}, {5, "STOPPING", "STOPPING"}, {6, "UNKNOWN", "STOPPED"},   {7, "UNKNOWN", "STOPPED"},
        {-1, "UNKNOWN", "STOPPED"}};
    for (const auto& [status, event, answer] : table) {
        EXPECT_EQ(statusEventText(status), QString::fromUtf8(event)) << status;
        EXPECT_EQ(statusAnswerText(status), QString::fromUtf8(answer)) << status;
    }
}

// The whole window on a test App, with the scripted system and a store without products.
class MainWindowTest : public CoreBridgeFixture {
protected:
    // The base comes first and the variables are set before any test builds a window; `TearDown`
    // undoes this in the opposite order.
    void SetUp() override {
        CoreBridgeFixture::SetUp();
        qputenv("QM_APP_LIBRARY", QM_TEST_APP_LIBRARY);
        qputenv("QM_MAIN_BUNDLE", m_dir.filePath(QStringLiteral("direct/Quillmoor.app")).toUtf8());
        packaging(true);
    }
    void TearDown() override {
        qunsetenv("QM_MAIN_BUNDLE");
        CoreBridgeFixture::TearDown();
    }

    storekit::Store store{QString(), m_dir.filePath(QStringLiteral("store/transactions.json")), clock};
};

TEST_F(MainWindowTest, StartsAppSizesItselfAndServesTheBrandingChannel) {
    MainWindow window(CoreBridge::System{packaging(true), preferences, extensions, clock}, &store);
    ASSERT_TRUE(window.awakeFromNib());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmoor"));
    // Computed from the screen the test runs on, since its size is not known in advance.
    EXPECT_EQ(window.minimumSize(), quarterScreenContentMinSize(ScreenFrames{window.screen()->geometry(), window.screen()->availableGeometry()}));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);

    const toolkit::MethodChannel relay(QStringLiteral("test/relay"), window.engine().messenger());
    // The title takes the long way round: the test asks the App on "test/relay", the App calls the
    // branding channel on the host, and the outcome returns as a map. A refused title is therefore
    // a successful relay answer with the error inside.
    const auto setTitle = [&](Value title) {
        auto answer = Shared<MethodResult>::run(relay.invokeMethod(
            QStringLiteral("relay"),
            Value::Map{{"channel", "tarbeck/branding"}, {"method", "setTitle"}, {"arguments", std::move(title)}}));
        settle();
        EXPECT_TRUE(answer.isDone());
        return answer.isDone() ? answer.value().value() : Value();
    };
    // An empty text, a number, a list and null are all refused alike, and the title checked after
    // the loop must still be the initial one.
    for (const Value& bad : {Value(""), Value(5), Value(Value::List{"x"}), Value()}) {
        const Value answer = setTitle(bad);
        EXPECT_EQ(answer.value("code"), Value("invalid_title"));
        EXPECT_EQ(answer.value("message"), Value("A title is required"));
    }
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmoor"));
    EXPECT_EQ(setTitle("Hello").value("kind"), Value(std::int64_t(MethodResult::Kind::Success)));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Hello"));
}

// The launch adoption starts the broker: it waits for App's first frame, and no longer than
// the limit for a window that is never painted.
TEST_F(MainWindowTest, AdoptsTheExistingConfigurationOnceAppsFirstFrameIsUp) {
    const QString adopted = QStringLiteral("[CoreBridge] Found existing service configuration at startup, syncing status");
    preferences.add(providerId(true));
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "never painted");
        // Without this the second round would find the adoption line of the first and fail its
        // check before the first frame.
        logs.clear();
        MainWindow window(CoreBridge::System{packaging(true), preferences, extensions, clock}, &store);
        ASSERT_TRUE(window.awakeFromNib());
        EXPECT_FALSE(logs.lines().contains(adopted)) << "not before the first frame";
        if (shown) {
            window.show();
            // Painting happens in the real event loop, so this waits in real time, up to 2000 ms;
            // the virtual clock is not moved, so the limit cannot be what triggers the adoption.
            EXPECT_TRUE(QTest::qWaitFor([&] { return logs.lines().contains(adopted); }, 2000));
        } else {
            // Pins the limit to the millisecond: nothing one millisecond before it, adoption
            // exactly on it.
            clock.advance(MainWindow::kAdoptionLimit - Millis(1));
            settle();
            EXPECT_FALSE(logs.lines().contains(adopted));
            clock.advance(Millis(1));
            settle();
            EXPECT_TRUE(logs.lines().contains(adopted));
        }
    }
}

}  // namespace
}  // namespace qm::test
