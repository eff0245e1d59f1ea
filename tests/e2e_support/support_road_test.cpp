#include "common/async.h"
#include "macos/host/main_window.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/peer.h"
#include "platform/toolkit/ui/router.h"
#include "tests/fakes/service/demo_backend.h"
#include "tests/fakes/service/fake_service_fixture.h"
#include "tests/fakes/service/test_ca.h"
#include "support/render.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <csignal>
#include <unistd.h>

namespace qm::test {
namespace {

constexpr int kRoadTimeoutMs = 60'000;

// The host's window as `quillmoor` opens it (App loaded from the build), in a private home,
// pointed at the fake service by a settings file; the broker it starts on demand lives in the
// same temporary folder and is stopped afterwards.
class SupportRoadTest : public FakeServiceFixture {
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
    T* visible(const QString& key, QWidget* below = nullptr) const {
        for (T* view : (below ? below : window.get())->findChildren<T*>(key)) {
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

    void typeInto(QWidget* editor, const QString& text) {
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        QTest::keyClicks(editor, text);
    }

    // The road into a page that the page before it links to; the profile's support entry
    // and the headers' bells are the people's way there.
    void enter(const QString& location) {
        auto* router = window->findChild<ui::Router*>();
        ASSERT_TRUE(router);
        detach(router->push(location), "road");
    }

    QTemporaryDir home;
    DemoBackend backend{service};
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
    std::unique_ptr<MainWindow> window;
};

TEST_F(SupportRoadTest, ANewTicketIsAnsweredByStaffAndReadAndTheNoticesAreMarkedRead) {
    backend.addNotice(QStringLiteral("Maintenance"), QStringLiteral("Frankfurt restarts tonight."));
    window = std::make_unique<MainWindow>();
    ASSERT_TRUE(window->awakeFromNib());
    window->resize(1100, 820);
    window->show();
    ASSERT_TRUE(waitShown(QStringLiteral("tab-button-0")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.accounts().empty(); }, kRoadTimeoutMs)) << "no silent guest account";

    enter(QStringLiteral("/support"));
    ASSERT_TRUE(waitShown(QStringLiteral("support-tab-bar")));
    clickWhenShown(QStringLiteral("support-tab-bar"), 0.75);
    ASSERT_TRUE(waitShown(QStringLiteral("support-subject-field")));
    typeInto(visible(QStringLiteral("support-subject-field"))->findChild<QLineEdit*>(), QStringLiteral("Cannot reach Osaka"));
    typeInto(visible(QStringLiteral("support-message-field")), QStringLiteral("Every server in Osaka times out since this morning."));
    clickWhenShown(QStringLiteral("support-submit-button"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.accounts().begin()->second.tickets.empty(); }, kRoadTimeoutMs));
    const nlohmann::ordered_json& ticket = backend.accounts().begin()->second.tickets.front();
    EXPECT_EQ(ticket["subject"], "Cannot reach Osaka");
    const QString row = QStringLiteral("ticket-row-%1").arg(ticket["id"].get<int>());
    ASSERT_TRUE(waitShown(row));

    // The staff's answer arrives with the next load of the list.
    clickWhenShown(QStringLiteral("support-refresh-button"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(row) && visible(QStringLiteral("ticket-unread-dot"), visible(row)); }, kRoadTimeoutMs))
        << "the staff's answer never marked the ticket";
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_support_unread.png"));

    clickWhenShown(row);
    ASSERT_TRUE(waitShown(QStringLiteral("message-bubble-staff")));
    QTest::qWait(400);
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_support_conversation.png"));
    clickWhenShown(QStringLiteral("support-back-button"));
    ASSERT_TRUE(waitShown(row));
    EXPECT_FALSE(visible(QStringLiteral("ticket-unread-dot"), visible(row))) << "opening the conversation marks it seen";

    enter(QStringLiteral("/notices"));
    ASSERT_TRUE(waitShown(QStringLiteral("notice-mark-all-read")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^notice-unread-"))).size() == 2; },
                                kRoadTimeoutMs));
    clickWhenShown(QStringLiteral("notice-mark-all-read"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^notice-unread-"))).isEmpty(); },
                                kRoadTimeoutMs));
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("notice-mark-all-read")));
    EXPECT_EQ(service.requestsTo({"POST", "/v1/notices/read-all"}).size(), 1u);
    QTest::qWait(400);
    render(*window).save(QStringLiteral(QM_SHOT_DIR "/e2e_support_notices.png"));
}

}  // namespace
}  // namespace qm::test
