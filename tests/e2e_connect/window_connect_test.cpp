#include "tests/e2e/app_road_fixture.h"

namespace qm::test {
namespace {

constexpr int kTunnelWaitMs = 30'000;

// The direct build against the demo service: the broker approves Packetry by itself and runs
// the real packetry, which loads the engine stand-in.
class WindowConnectTest : public AppRoadFixture {
protected:
    void SetUp() override {
        AppRoadFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(path("providers")));
        ASSERT_TRUE(QFile::link(QStringLiteral(QM_PACKETRY), path("providers/com.tarbeck.quillmoor.direct.packetry")));
        // No notice pops up over the card.
        silenceNotices();
        useWideScreen();
        QProcessEnvironment environment = app.processEnvironment();
        environment.insert("QM_MAIN_BUNDLE", QM_DIRECT_BUNDLE);
        environment.insert("QM_NETEXT_PROVIDERS", path("providers"));
        environment.insert("QM_NETEXT_AUTO_APPROVE", "1");
        app.setProcessEnvironment(environment);
    }

    bool click(const char* key) { return driver.waitFor(QString::fromLatin1(key)) && driver.click(QString::fromLatin1(key)); }

    bool logShows(const QString& text) {
        return QTest::qWaitFor([&] { return driver.text(QStringLiteral("service-log-lines")).value_or(QString()).contains(text); },
                               kTunnelWaitMs);
    }
};

TEST_F(WindowConnectTest, PressConnectsShowsTheEngineLinesAndASecondPressDisconnects) {
    startDriven();
    ASSERT_TRUE(driver.waitFor(QStringLiteral("connection-pose-disconnected"), kRoadTimeoutMs)) << driver.lastError().toStdString() << log.toStdString();
    // The log panel is the developer's: five quick taps on the profile's about icon turn it on.
    ASSERT_TRUE(click("tab-button-2")) << driver.lastError().toStdString();
    for (int tap = 0; tap < 5; ++tap) ASSERT_TRUE(click("profile-about-icon-box")) << driver.lastError().toStdString();
    ASSERT_TRUE(click("tab-button-0")) << driver.lastError().toStdString();
    ASSERT_TRUE(click("service-log-section")) << driver.lastError().toStdString();

    // The zone sheet's rows are painted, without a widget each: pressed by "<list>#<row>".
    ASSERT_TRUE(click("zone-row")) << driver.lastError().toStdString();
    ASSERT_TRUE(driver.waitFor(QStringLiteral("zone-picker#0"))) << driver.lastError().toStdString();
    EXPECT_TRUE(driver.text(QStringLiteral("zone-picker#0")).value_or(QString()).startsWith(QStringLiteral("Smart Selection")));
    ASSERT_TRUE(click("zone-picker#0")) << driver.lastError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !driver.exists(QStringLiteral("zone-picker")); }, 5000)) << "the choice closes the sheet";

    ASSERT_TRUE(click("connection-card")) << driver.lastError().toStdString();
    ASSERT_TRUE(driver.waitFor(QStringLiteral("connection-pose-connected"), kTunnelWaitMs)) << log.toStdString();
    // The engine's lines reach the panel through packetry's relay, the host's log and App's tail.
    EXPECT_TRUE(logShows(QStringLiteral("router: started"))) << driver.text(QStringLiteral("service-log-lines")).value_or(QString()).toStdString();
    EXPECT_TRUE(logShows(QStringLiteral("Service started successfully")));
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_connect_connected.png")));

    ASSERT_TRUE(click("connection-card")) << driver.lastError().toStdString();
    ASSERT_TRUE(driver.waitFor(QStringLiteral("connection-pose-disconnected"), kTunnelWaitMs)) << log.toStdString();
    EXPECT_FALSE(driver.exists(QStringLiteral("connection-pose-connected")));
    EXPECT_TRUE(driver.grab(QStringLiteral(QM_SHOT_DIR "/e2e_connect_disconnected.png")));
}

}  // namespace
}  // namespace qm::test
