#pragma once

#include "app/connection/config_helper.h"
#include "app/connection/connectivity.h"
#include "app/connection/core_channel_client.h"
#include "app/connection/rule_set_helper.h"
#include "app/connection/tlx_provider.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/service/tunnel_control.h"
#include "app/kit/active_theme.h"
#include "app/kit/message_bar_content.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/root_navigator_key.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/shell/shell_screen_links.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/page.h"
#include "platform/toolkit/ui/provider.h"
#include "platform/toolkit/ui/router.h"
#include "tests/app/connection_core/fake_host.h"
#include "tests/app/service_data/data_fixture.h"

#include <QVBoxLayout>

#include <functional>

namespace qm::test {

// The platform's answer to "which connections are up", as a test sets it.
class FakeConnectivity : public Connectivity {
public:
    QCoro::Task<Result<QList<ConnectionKind>>> check() override {
        if (!kinds) co_return Error::other(QStringLiteral("cannot tell"));
        const QList<ConnectionKind> copy = *kinds;  // a member would be moved from
        co_return copy;
    }
    std::optional<QList<ConnectionKind>> kinds = QList<ConnectionKind>{ConnectionKind::wifi};
};

// The tunnel provider as the app state sees it.
class ProviderTunnel : public TunnelControl {
public:
    explicit ProviderTunnel(TlxProvider*& provider) : m_provider(provider) {}
    TunnelStatus status() const override { return m_provider ? m_provider->status() : TunnelStatus::stopped; }
    QCoro::Task<> toggleService() override {
        if (m_provider) co_await m_provider->toggleService(nullptr, std::nullopt);
    }

private:
    TlxProvider*& m_provider;
};

// A screen under the app's real state objects: the service client in front of the demo
// backend, a scripted host behind the tunnel provider, an English catalogue, the message
// bar and a router whose "/dashboard" shows the page the test builds. Time is virtual.
class ScreensFixture : public DataFixture {
protected:
    using PageFactory = std::function<ui::Page*()>;

    void SetUp() override {
        DataFixture::SetUp();
        prepareService();
        Connectivity::setInstance(&connectivity);
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        host.serveStatus();
        host.answer(QStringLiteral("getTlxStatus"), QStringLiteral("STOPPED"));
        host.answer(QStringLiteral("getLogFilePath"), {});
        host.answer(QStringLiteral("getRuleSetDir"), {});
        host.answer(QStringLiteral("checkTlxPermission"), true);
        host.answer(QStringLiteral("startTlx"), true);
        host.answer(QStringLiteral("stopTlx"), true);
        channel = std::make_unique<CoreChannelClient>(host.app);

        root = std::make_unique<QWidget>();
        root->setObjectName(QStringLiteral("test-root"));
        scope = new LocalizationScope(root.get());
        scope->setLocale(AppLocale(QStringLiteral("en")));
        ruleSets = std::make_unique<RuleSetHelper>([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                                                   nullptr, dir.path());
        ui::provide<SettingsStore>(root.get(), [this] { return settings = new SettingsStore(*store, *transport); });
        ui::provide<TlxProvider>(root.get(), [this] {
            return tlx = new TlxProvider(*channel, TlxProviderServices{&showErrorMessage, {}});
        });
        ui::provide<ApiProvider>(root.get(), [this] {
            auto* provider = new ApiProvider(*api, *transport);
            provider->attachSettings(ui::findProvided<SettingsStore>(inner));
            provider->setTlx(&tunnelControl);
            return provider;
        });
        ui::provide<ConfigHelper>(root.get(), [this] { return new ConfigHelper(*ruleSets, nullptr, {}); });
        ui::provide<ScreenLinks>(root.get(), [] { return new ScreenLinks(shellScreenLinks()); });
        inner = new QWidget(root.get());
        auto* layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(inner);
        settings = ui::findProvided<SettingsStore>(inner);
        tlx = ui::findProvided<TlxProvider>(inner);
        provider = ui::findProvided<ApiProvider>(inner);
        drive([](Shared<void> ready) -> QCoro::Task<> { co_await ready; }(settings->ready()));
        settle(10);
    }

    void TearDown() override {
        // A start-up or request still on its way ends while the objects it reports to exist.
        drain();
        router = nullptr;
        root.reset();
        channel.reset();
        Connectivity::setInstance(nullptr);
        DataFixture::TearDown();
    }

    // Runs before the state objects are made: a test that needs a stored session sets it up here.
    virtual void prepareService() {}

    // Shows `page` at `path` in a router below the providers, in a window of that size; the
    // other paths the screens go to show bare pages.
    ui::Page* show(PageFactory page, QSize size = QSize(420, 860), const char* path = "/dashboard") {
        ui::RouterConfig config;
        config.navigatorKey = &rootNavigatorKey;
        const auto bare = [](const char* name) {
            return [name](const ui::RouteState&) -> ui::Page* {
                auto* blank = new ui::Page;
                blank->setObjectName(QString::fromLatin1(name));
                return blank;
            };
        };
        config.routes.push_back(ui::Route{QString::fromLatin1(path), QStringLiteral("tested"),
                                          [page](const ui::RouteState&) { return page(); }, {}, {}});
        for (const char* other : {"/dashboard", "/shop", "/profile", "/register", "/"}) {
            if (qstrcmp(other, path) == 0) continue;
            config.routes.push_back(ui::Route{QString::fromLatin1(other), QString::fromLatin1(other), bare(other), {}, {}});
        }
        router = new ui::Router(std::move(config));
        inner->setLayout(new QVBoxLayout);
        inner->layout()->setContentsMargins(0, 0, 0, 0);
        inner->layout()->addWidget(router);
        resize(size);
        ui::OverlayHost::install(root.get());
        root->show();
        router->start(QString::fromLatin1(path));
        settle();
        return qobject_cast<ui::Page*>(router->topPage());
    }

    void resize(QSize size) {
        ui::MediaData media;
        media.size = size;
        ui::overrideMediaData(root.get(), media);
        root->resize(size);
        updateResponsiveMetrics(MetricsMedia{double(size.width()), double(size.height()), 1});
        settle();
    }

    // Lets queued work run, moving virtual time on by `steps` x 50 ms and giving the real
    // network a moment between steps.
    void settle(int steps = 6) {
        for (int i = 0; i < steps; ++i) {
            QTest::qWait(2);
            test::settle();
            clock.advance(Millis(50));
        }
        test::settle();
    }

    // Settles until `done` holds, for at most `steps` rounds; answers whether it came.
    template <typename Predicate>
    bool settleUntil(Predicate done, int steps = 200) {
        for (int i = 0; i < steps && !done(); ++i) settle(1);
        return done();
    }

    // Moves virtual time on by `by` in 50 ms steps, letting network answers arrive.
    void elapse(Millis by) { settle(int(by.count() / 50)); }

    // Runs a task to its end without moving time more than its waits need.
    template <typename T>
    T run(QCoro::Task<T> task) {
        return drive(std::move(task), Millis(10));
    }

    QString shownMessage() const {
        auto* host = ui::OverlayHost::of(root.get());
        auto* bar = host ? host->messageBars()->current() : nullptr;
        auto* content = bar ? qobject_cast<MessageBarContent*>(bar->content()) : nullptr;
        return content ? content->text() : QString();
    }

    QList<ui::ModalOverlay*> modals() const { return ui::OverlayHost::of(root.get())->modals(); }

    QString location() const { return router ? router->currentState().path : QString(); }

    // Signs in through the provider, so it holds the account and its membership.
    DemoBackend::Account& signedInMember() {
        auto& account = backend->addAccount(QStringLiteral("ada@example.test"), {}, QStringLiteral("secret"));
        DiagnosisTexts texts;
        EXPECT_TRUE(run(provider->login(QStringLiteral("ada@example.test"), QStringLiteral("secret"), {}, {}, texts)));
        settle();
        return account;
    }

    // The encoded configuration the host was last asked to start, decoded.
    Json startedConfig() const {
        for (auto it = host.calls.rbegin(); it != host.calls.rend(); ++it) {
            if (it->method != QLatin1String("startTlx")) continue;
            const QString text = it->arguments.value(QStringLiteral("config")).string().value_or(QString());
            return parseJson(text.toUtf8()).value_or(Json());
        }
        return {};
    }

    FakeConnectivity connectivity;
    FakeHost host;
    std::unique_ptr<CoreChannelClient> channel;
    std::unique_ptr<RuleSetHelper> ruleSets;
    std::unique_ptr<QWidget> root;
    QWidget* inner = nullptr;
    LocalizationScope* scope = nullptr;
    SettingsStore* settings = nullptr;
    TlxProvider* tlx = nullptr;
    ApiProvider* provider = nullptr;
    ProviderTunnel tunnelControl{tlx};
    ui::Router* router = nullptr;
};

}  // namespace qm::test
