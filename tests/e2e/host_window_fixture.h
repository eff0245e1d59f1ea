#pragma once

#include "macos/host/main_window.h"
#include "tests/e2e/road_setup.h"
#include "tests/fakes/service/demo_backend.h"
#include "tests/fakes/service/fake_service_fixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qm::test {

// The host's window as `quillmoor` opens it (the direct build, App loaded from the build) in
// this process, in a private home, pointed at the fake service by a settings file; the broker
// it starts on demand lives in the same temporary folder and is stopped afterwards. A test
// that uses it names QM_APP_LIBRARY_PATH, QM_NETEXTD and QM_DIRECT_BUNDLE at build time.
class HostWindowFixture : public FakeServiceFixture {
protected:
    static constexpr int kRoadTimeoutMs = 60'000;

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(service.isListening());
        ASSERT_TRUE(writeServiceSettings(path("settings.json"), service));
        setEnvironment("QM_SETTINGS_FILE", path("settings.json"));
        setEnvironment("HOME", path("home"));
        setEnvironment("XDG_DATA_HOME", path("home/data"));
        setEnvironment("XDG_CONFIG_HOME", path("home/config"));
        setEnvironment("XDG_CACHE_HOME", path("home/cache"));
        setEnvironment("QM_NETEXT_SOCKET", path("run/netextd.sock"));
        setEnvironment("QM_NETEXT_STATE", path("netext"));
        setEnvironment("QM_NETEXTD", QStringLiteral(QM_NETEXTD));
        setEnvironment("QM_GROUP_CONTAINERS", path("groups"));
        setEnvironment("QM_DEFAULTS_DIR", path("defaults"));
        setEnvironment("QM_STOREKIT_STATE", path("storekit"));
        setEnvironment("QM_MAIN_BUNDLE", QStringLiteral(QM_DIRECT_BUNDLE));
        setEnvironment("QM_APP_LIBRARY", QStringLiteral(QM_APP_LIBRARY_PATH));
        unsetEnvironment("DBUS_SESSION_BUS_ADDRESS");  // never the developer's own keyring
    }

    void TearDown() override {
        window.reset();
        stopBroker(path("run/netextd.sock"));
        for (const auto& [name, value] : saved) {
            if (value) qputenv(name.constData(), *value);
            else qunsetenv(name.constData());
        }
        FakeServiceFixture::TearDown();
    }

    // After the test has scripted the service: the window at the wide layout's size.
    void openWindow() {
        window = std::make_unique<MainWindow>();
        ASSERT_TRUE(window->awakeFromNib());
        window->resize(1100, 820);
        window->show();
    }

    QString path(const char* name) const { return home.filePath(QString::fromUtf8(name)); }

    template <class T = QWidget>
    T* visible(const QString& key, QWidget* below = nullptr) const {
        for (T* view : (below ? below : window.get())->template findChildren<T*>(key)) {
            if (view->isVisible()) return view;
        }
        return nullptr;
    }

    bool waitShown(const QString& key) {
        return QTest::qWaitFor([&] { return visible(key) != nullptr; }, kRoadTimeoutMs);
    }

    // Waits until the view is on screen, then clicks it as a person would.
    void clickWhenShown(const QString& key, double across = 0.5) {
        ASSERT_TRUE(waitShown(key)) << key.toStdString() << " never showed";
        QWidget* view = visible(key);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(int(view->width() * across), view->height() / 2));
    }

    QTemporaryDir home;
    DemoBackend backend{service};
    std::unique_ptr<MainWindow> window;

private:
    void setEnvironment(const char* name, const QString& value) {
        remember(name);
        qputenv(name, value.toUtf8());
    }
    void unsetEnvironment(const char* name) {
        remember(name);
        qunsetenv(name);
    }
    void remember(const char* name) {
        saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }

    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
};

}  // namespace qm::test
