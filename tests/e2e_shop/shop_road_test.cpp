#include "macos/host/main_window.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "tests/fakes/service/demo_backend.h"
#include "tests/fakes/service/fake_service_fixture.h"
#include "tests/fakes/service/test_ca.h"
#include "support/render.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <csignal>
#include <unistd.h>

namespace qm::test {
namespace {

constexpr int kRoadTimeoutMs = 60'000;

// The host's window as `quillmoor` opens it (the direct build, App loaded from the build),
// in a private home, pointed at the fake service by a settings file; the broker it starts on
// demand lives in the same temporary folder and is stopped afterwards.
class ShopRoadTest : public FakeServiceFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(service.isListening());
        const nlohmann::ordered_json settings = {
            {"extra_ca_file", testCaFile().toStdString()},
            {"fake_service_address", service.address().toStdString()},
            {"fixed_api_base", service.baseUrl().toString().toStdString()},
        };
        QFile file(path("settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settings.dump()));
        file.close();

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
        const int fd = netext::connectToBroker(path("run/netextd.sock"));
        if (fd >= 0) {
            if (const auto peer = netext::peerCredentials(fd)) ::kill(peer->pid, SIGTERM);
            ::close(fd);
        }
        for (const auto& [name, value] : saved) {
            if (value) qputenv(name.constData(), *value);
            else qunsetenv(name.constData());
        }
        FakeServiceFixture::TearDown();
    }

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

    QString path(const char* name) const { return home.filePath(QString::fromUtf8(name)); }

    template <class T = QWidget>
    T* visible(const char* key) const {
        for (T* view : window->findChildren<T*>(QString::fromLatin1(key))) {
            if (view->isVisible()) return view;
        }
        return nullptr;
    }

    // Waits until the view is on screen, then clicks its middle as a person would.
    void clickWhenShown(const char* key) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return visible(key) != nullptr; }, kRoadTimeoutMs)) << key << " never showed";
        QWidget* view = visible(key);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    }

    bool waitForText(const char* key, const QString& text) {
        return QTest::qWaitFor([&] {
            auto* label = visible<QLabel>(key);
            return label && label->text() == text;
        }, kRoadTimeoutMs);
    }

    QString textOf(const char* key) const {
        auto* label = visible<QLabel>(key);
        return label ? label->text() : QString();
    }

    QTemporaryDir home;
    DemoBackend backend{service};
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ShopRoadTest, TheShopTabShowsThePlansAndTheCheckoutTotalsTheQuantity) {
    window = std::make_unique<MainWindow>();
    ASSERT_TRUE(window->awakeFromNib());
    window->resize(1100, 820);
    window->show();

    clickWhenShown("tab-button-1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("shop-screen") != nullptr; }, kRoadTimeoutMs));
    for (const char* plan : {"shop-product-1", "shop-product-2", "shop-product-3"}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return visible(plan) != nullptr; }, kRoadTimeoutMs)) << plan;
    }
    const auto priceOf = [&](const char* plan) {
        auto* label = visible(plan)->findChild<QLabel*>(QStringLiteral("shop-product-price"));
        return label ? label->text() : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return priceOf("shop-product-1") == QLatin1String("A$9.99"); }, kRoadTimeoutMs));
    EXPECT_EQ(priceOf("shop-product-2"), QStringLiteral("A$89.99"));
    EXPECT_EQ(priceOf("shop-product-3"), QStringLiteral("A$159.99"));

    clickWhenShown("shop-product-1");
    ASSERT_TRUE(waitForText("checkout-total", QStringLiteral("A$9.99"))) << textOf("checkout-total").toStdString();
    clickWhenShown("checkout-plus");
    EXPECT_TRUE(waitForText("checkout-total", QStringLiteral("A$19.98"))) << textOf("checkout-total").toStdString();
    clickWhenShown("checkout-pick-6");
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
