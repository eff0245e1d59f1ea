#pragma once

#include "support/render.h"
#include "support/ui_driver_client.h"
#include "tests/e2e/road_setup.h"
#include "tests/fakes/service/demo_backend.h"
#include "tests/fakes/service/fake_service_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace qm::test {

// `quillmoor` offscreen with App, in a private home, pointed at the fake service by a
// settings file, with the UI driver armed so the test presses the window as a person
// would; its broker lives in the same temporary folder and is stopped afterwards. A test
// that uses it names QUILLMOOR_EXECUTABLE, QM_NETEXTD and QM_SHOT_DIR at build time.
class AppRoadFixture : public FakeServiceFixture {
protected:
    static constexpr int kRoadTimeoutMs = 60'000;
    static constexpr int kShellTabs = 3;

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(service.isListening());
        ASSERT_TRUE(writeServiceSettings(path("settings.json"), service));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QM_SETTINGS_FILE", path("settings.json"));
        environment.insert("QM_FRAME_FILE", path("frame.png"));
        environment.insert("QM_UI_DRIVER_SOCKET", path("driver.sock"));
        environment.insert("HOME", path("home"));
        environment.insert("XDG_DATA_HOME", path("home/data"));
        environment.insert("XDG_CONFIG_HOME", path("home/config"));
        environment.insert("XDG_CACHE_HOME", path("home/cache"));
        environment.insert("QM_NETEXT_SOCKET", path("run/netextd.sock"));
        environment.insert("QM_NETEXT_STATE", path("netext"));
        environment.insert("QM_NETEXTD", QM_NETEXTD);
        environment.insert("QM_GROUP_CONTAINERS", path("groups"));
        environment.insert("QM_DEFAULTS_DIR", path("defaults"));
        environment.insert("QM_STOREKIT_STATE", path("storekit"));
        environment.remove("QM_APP_LIBRARY");  // the App built beside the host
        environment.remove("QM_ASSET_DIR");  // the pictures App carries
        environment.remove("DBUS_SESSION_BUS_ADDRESS");  // never the developer's own keyring
        app.setProcessEnvironment(environment);
        QObject::connect(&app, &QProcess::readyReadStandardError, [this] { log += QString::fromUtf8(app.readAllStandardError()); });
    }

    // No notice pops up over the road: the service has none to tell.
    void silenceNotices() {
        using Json = nlohmann::ordered_json;
        service.on({"GET", "/v1/notices"}, FakeService::json(0, QStringLiteral("ok"), {{"notices", Json::array()}, {"unread_count", 0}}));
        service.on({"GET", "/v1/notices/unread-count"}, FakeService::json(0, QStringLiteral("ok"), {{"unread_count", 0}}));
    }

    // A large offscreen screen gives the window its wide layout, whose tab row has a button per tab.
    void useWideScreen() { useScreen(2560, 1600); }

    // An offscreen screen of this size, which bounds the window's own sizes.
    void useScreen(int width, int height) {
        QFile screens(path("screens.json"));
        ASSERT_TRUE(screens.open(QIODevice::WriteOnly));
        screens.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                          .arg(width)
                          .arg(height)
                          .toUtf8());
        screens.close();
        QProcessEnvironment environment = app.processEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + path("screens.json"));
        app.setProcessEnvironment(environment);
    }

    // After the test has scripted the service.
    void start() {
        app.start(QUILLMOOR_EXECUTABLE, {});
        ASSERT_TRUE(app.waitForStarted());
    }

    // Starts the app and connects the driver once it listens.
    void startDriven() {
        start();
        ASSERT_TRUE(driver.connectTo(path("driver.sock"))) << log.toStdString();
    }

    void TearDown() override {
        app.kill();
        app.waitForFinished();
        stopBroker(path("run/netextd.sock"));
        FakeServiceFixture::TearDown();
    }

    // Presses a view once it shows. A page that redraws as its data arrives replaces its
    // views, so one found a moment ago may be gone: a person presses the new one.
    bool press(const QString& key) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (driver.waitFor(key) && driver.click(key)) return true;
            QTest::qWait(100);
        }
        return false;
    }
    bool press(const char* key) { return press(QString::fromLatin1(key)); }

    // Opens one of the window's three tabs as a person would: its button in the wide top
    // bar, or its place in the narrow window's painted bottom bar (counted from the left, as
    // in a left-to-right language).
    bool pressTab(int index) {
        const QString button = QStringLiteral("tab-button-%1").arg(index);
        const QString bar = QStringLiteral("bottom-navigation-bar");
        if (!QTest::qWaitFor([&] { return driver.exists(button) || driver.exists(bar); }, kRoadTimeoutMs)) return false;
        if (driver.exists(button)) return driver.click(button);
        return driver.clickAt(bar, (index + 0.5) / kShellTabs, 0.5);
    }

    QString path(const char* name) const { return home.filePath(QString::fromUtf8(name)); }

    bool waitForLine(const QString& line) {
        return QTest::qWaitFor([&] { return log.contains(line) || app.state() == QProcess::NotRunning; }, kRoadTimeoutMs) &&
               log.contains(line);
    }

    // The first frame written after `since`, kept under the build tree as `name`.
    QImage frameAfter(const QDateTime& since, const QString& name) {
        const QString frame = path("frame.png");
        if (!QTest::qWaitFor([&] { return QFileInfo(frame).lastModified() > since; }, 5'000)) return {};
        // A last short pause lets the frame that follows the change land.
        QTest::qWait(300);
        const QImage image(frame);
        const QString kept = QStringLiteral(QM_SHOT_DIR "/") + name;
        QFile::remove(kept);
        QFile::copy(frame, kept);
        return image;
    }

    QTemporaryDir home;
    DemoBackend backend{service};
    QProcess app;
    QString log;
    UiDriverClient driver;
};

}  // namespace qm::test
