#pragma once

#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/service/settings_store.h"
#include "app/service/tunnel_control.h"
#include "app/kit/active_theme.h"
#include "app/kit/message_bar_content.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/shell/shell_screen_links.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/page.h"
#include "platform/toolkit/ui/router.h"
#include "tests/app/service_data/data_fixture.h"
#include "tests/support/render.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace qm::test {

// A tunnel that is never up: sign-in and registration have nothing to stop.
class IdleTunnel final : public TunnelControl {
public:
    TunnelStatus status() const override { return TunnelStatus::stopped; }
    QCoro::Task<> toggleService() override { co_return; }
};

// A page of no interest to the test, standing in for a route's screen.
class BlankPage : public ui::Page {
public:
    explicit BlankPage(const QString& name) { setObjectName(name); }
};

// The account pages as the app shows them: under the settings store and the provider over
// the demo backend, the English catalogue, the overlay host for bars and sheets, and a
// router whose other routes are blank pages. Time is virtual; the network is a real loopback.
class AccountPageFixture : public DataFixture {
protected:
    using RouteBuilder = std::function<ui::Page*(const ui::RouteState&)>;

    // The test's own screens by path; every other path is a blank page named after it.
    virtual std::vector<std::pair<QString, RouteBuilder>> screens() = 0;

    void SetUp() override {
        // The tap guards remember taps process-wide by monotonic time: each test starts later
        // than every earlier one ended, so a tap of the last test never refuses one of this.
        clock.advance(lastTestEnd() + Millis(60'000));
        // The logo and other images come from the source tree's assets.
        if (qEnvironmentVariableIsEmpty("QM_ASSET_DIR") && !qEnvironmentVariableIsEmpty("QM_SOURCE_DIR"))
            qputenv("QM_ASSET_DIR", qgetenv("QM_SOURCE_DIR"));
        DataFixture::SetUp();
        updateResponsiveMetrics(MetricsMedia{double(size.width()), double(size.height()), 1});
        root = std::make_unique<QWidget>();
        scope = new LocalizationScope(root.get());
        scope->setLocale(AppLocale(QStringLiteral("en")));
        ui::provide<SettingsStore>(root.get(), [this] { return new SettingsStore(*store, *transport); });
        ui::provide<ScreenLinks>(root.get(), [] { return new ScreenLinks(shellScreenLinks()); });
        ui::provide<ApiProvider>(root.get(), [this] {
            auto* provider = new ApiProvider(*api, *transport);
            provider->attachSettings(findSettingsStore(holder));
            provider->setTlx(&tunnel);
            provider->setErrorPresenter([](QObject* context, const QString& text) {
                showErrorMessage(qobject_cast<QWidget*>(context), text);
            });
            return provider;
        });
        holder = new QWidget(root.get());
        settings = findSettingsStore(holder);
        drive([](Shared<void> ready) -> QCoro::Task<> { co_await ready; }(settings->ready()));
        provider = findApiProvider(holder);

        ui::RouterConfig config;
        QStringList own;
        for (auto& [path, build] : screens()) {
            own << path;
            config.routes.push_back(ui::Route{path, path.mid(1), build, {}, {}});
        }
        for (const char* path : {"/dashboard", "/wallet", "/order", "/referral", "/support", "/shop", "/login",
                                 "/register", "/user", "/device", "/profile"}) {
            const QString name = QString::fromLatin1(path);
            if (own.contains(name)) continue;
            config.routes.push_back(ui::Route{name, name.mid(1), [name](const ui::RouteState&) -> ui::Page* {
                                                  return new BlankPage(QStringLiteral("blank") + name);
                                              }, {}, {}});
        }
        router = new ui::Router(std::move(config));
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router);
        auto* rootLayout = new QVBoxLayout(root.get());
        rootLayout->setContentsMargins(0, 0, 0, 0);
        rootLayout->addWidget(holder);
        ui::OverlayHost::install(root.get());
        resize(size);
        root->show();
    }

    void TearDown() override {
        // Work the pages started (a sign-in's follow-up loads) ends before the provider goes.
        settleUi(60, Millis(250));
        lastTestEnd() = clock.monotonic();
        root.reset();
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        DataFixture::TearDown();
    }

    void resize(QSize to) {
        size = to;
        updateResponsiveMetrics(MetricsMedia{double(to.width()), double(to.height()), 1});
        ui::MediaData media;
        media.size = QSizeF(to);
        ui::overrideMediaData(root.get(), media);
        root->resize(to);
        settleUi();
    }

    // Lets queued work run and moves virtual time on a little.
    void settleUi(int rounds = 10, Millis step = Millis(20)) {
        for (int i = 0; i < rounds; ++i) {
            QTest::qWait(2);
            clock.advance(step);
        }
    }

    // Moves virtual time on while real network answers arrive, until `done` holds.
    bool waitUntil(const std::function<bool()>& done, Millis step = Millis(20)) {
        for (int i = 0; i < 3000; ++i) {
            if (done()) return true;
            QTest::qWait(3);
            clock.advance(step);
        }
        return done();
    }

    QString go(const QString& location) {
        router->go(location);
        settleUi(40);
        return router->location();
    }

    template <class T = QWidget>
    T* find(const QString& key) const {
        T* found = root->findChild<T*>(key);
        EXPECT_TRUE(found) << "no view " << key.toStdString();
        return found;
    }
    template <class T = QWidget>
    T* findVisible(const QString& key) const {
        for (T* candidate : root->findChildren<T*>(key)) {
            if (candidate->isVisible()) return candidate;
        }
        ADD_FAILURE() << "no visible view " << key.toStdString();
        return nullptr;
    }

    void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settleUi();
    }
    void type(QLineEdit* editor, const QString& text) {
        ASSERT_TRUE(editor);
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    // The text of the message bar on screen, empty when there is none.
    QString shownMessage() const {
        auto* host = ui::OverlayHost::of(root.get());
        ui::MessageBar* bar = host ? host->messageBars()->current() : nullptr;
        auto* content = bar ? qobject_cast<MessageBarContent*>(bar->content()) : nullptr;
        return content ? content->text() : QString();
    }

    // Requests whose path starts with `prefix` (routes that end in an id).
    std::size_t requestsUnder(const char* method, const char* prefix) const {
        std::size_t count = 0;
        for (const auto& request : service.requests())
            if (request.method == method && request.path.startsWith(QLatin1String(prefix))) ++count;
        return count;
    }

    // Whether the bar shows `text` once the bar before it has left.
    bool messageShown(const QString& text) {
        return waitUntil([&] { return shownMessage() == text; });
    }

    // Renders the window to <build>/account_pages/<name>_<look>_<size>.png.
    void shoot(const QString& name) {
        settleUi(40, Millis(50));
        const QImage image = render(*root);
        EXPECT_FALSE(isBlank(image)) << name.toStdString();
        const QString dir = test::renderDir(QStringLiteral("account_pages"));
        image.save(QStringLiteral("%1/%2.png").arg(dir, name));
    }

    // Every page in both themes at a phone and a desktop size.
    void shootAllLooks(const QString& name, const std::function<void()>& arrange = {}) {
        for (const bool dark : {false, true}) {
            ActiveTheme::instance().setTheme(dark ? darkTheme() : lightTheme(), ui::Animate::No);
            for (const QSize at : {QSize(390, 844), QSize(1280, 800)}) {
                resize(at);
                if (arrange) arrange();
                shoot(QStringLiteral("%1_%2_%3").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      at.width() < 600 ? QStringLiteral("narrow") : QStringLiteral("wide")));
            }
        }
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
    }

    static Millis& lastTestEnd() {
        static Millis end{0};
        return end;
    }

    QSize size{390, 844};
    IdleTunnel tunnel;
    std::unique_ptr<QWidget> root;
    QWidget* holder = nullptr;
    LocalizationScope* scope = nullptr;
    SettingsStore* settings = nullptr;
    ApiProvider* provider = nullptr;
    ui::Router* router = nullptr;
};

}  // namespace qm::test
