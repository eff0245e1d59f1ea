#pragma once

#include "app/commerce/payment_sheet_slot.h"
#include "app/commerce/shop_screen.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/message_bar_content.h"
#include "app/kit/currency_display.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/shell/shell_screen_links.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/router.h"
#include "tests/app/service_data/data_fixture.h"
#include "tests/support/real_pace.h"
#include "tests/support/render.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace qm::test {

// The shop page in a small app: the provider over the demo backend, the catalogue in
// English, overlays for sheets, dialogs and message bars, and a router whose shell holds
// "/dashboard" and "/shop" as tabs, with plain pages for "/login", "/register" and "/wallet".
// Purchases reach a payment sheet of the test's own.
class ShopFixture : public DataFixture {
protected:
    void SetUp() override {
        // Tap guards remember their keys for the whole process, on the monotonic time of the
        // clock of the moment; each test starts its virtual time later than any before it.
        static Millis testStart{0};
        testStart += std::chrono::hours(24);
        clock.advance(testStart);
        DataFixture::SetUp();
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        root = std::make_unique<QWidget>();
        scope = new LocalizationScope(root.get());
        scope->setLocale(AppLocale(QStringLiteral("en")));
        ui::provide<ApiProvider>(root.get(), [this] { return new ApiProvider(*api, *transport); });
        ui::provide<ScreenLinks>(root.get(), [] { return new ScreenLinks(shellScreenLinks()); });
        router = new ui::Router(routes());
        auto* layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router);
        auto* overlays = ui::OverlayHost::install(root.get());
        QObject::connect(overlays->messageBars(), &ui::MessageBarHost::barShown, [this](ui::MessageBar* bar) {
            messages << static_cast<MessageBarContent*>(bar->content())->text();
        });
        setSize(420, 860);
        paymentSheetPresenter() = [this](QWidget*, ShopPaymentRequest request) -> QCoro::Task<std::optional<Json>> {
            payments.push_back(request);
            co_return paymentAnswer;
        };
        router->start(QStringLiteral("/dashboard"));
        root->show();
        settleUi();
    }

    void TearDown() override {
        // The provider's loads still under way end before it goes with the root.
        settleUi(60);
        root.reset();
        refreshCurrencyDisplay(nullptr);
        paymentSheetPresenter() = [](QWidget*, ShopPaymentRequest) -> QCoro::Task<std::optional<Json>> { co_return std::nullopt; };
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        DataFixture::TearDown();
    }

    ui::RouterConfig routes() {
        const auto plainPage = [](const char* key) {
            return [key](const ui::RouteState&) -> ui::Page* {
                auto* page = new ui::Page;
                page->setObjectName(QString::fromLatin1(key));
                return page;
            };
        };
        ui::RouterConfig config;
        ui::ShellRoute shell;
        shell.routes.push_back({QStringLiteral("/dashboard"), QStringLiteral("dashboard"), plainPage("dashboard-page"), {}, {}});
        shell.routes.push_back({QStringLiteral("/shop"), QStringLiteral("shop"),
                                [this](const ui::RouteState&) -> ui::Page* { return new ShopScreen(directBuild); }, {}, {}});
        config.routes.push_back(std::move(shell));
        for (const auto& [path, key] : {std::pair{"/login", "login-page"}, {"/register", "register-page"}, {"/wallet", "wallet-page"}}) {
            config.routes.push_back(ui::Route{QString::fromLatin1(path), QString::fromLatin1(path + 1), plainPage(key), {}, {}});
        }
        return config;
    }

    void setSize(int width, int height) {
        ui::MediaData media;
        media.size = QSizeF(width, height);
        ui::overrideMediaData(root.get(), media);
        root->resize(width, height);
        settleUi();
    }

    // Lets network answers, queued deliveries and animations run while virtual time moves on.
    void settleUi(int steps = 30) {
        for (int i = 0; i < steps; ++i) {
            QTest::qWait(2);
            clock.advance(Millis(50));
        }
    }

    bool waitUntil(const std::function<bool()>& done) { return runAtRealPace(clock, done); }

    // Opens the shop tab and waits until its plans are drawn.
    ShopScreen* openShop() {
        router->go(QStringLiteral("/shop"));
        EXPECT_TRUE(waitUntil([this] { return findKey<QWidget>("shop-plan-grid") != nullptr; })) << "no plans were drawn";
        settleUi();
        return shop();
    }

    ShopScreen* shop() const { return root->findChild<ShopScreen*>(); }
    ApiProvider* provider() const { return findApiProvider(router); }

    template <class T = QWidget>
    T* findKey(const QString& key) const {
        return root->findChild<T*>(key);
    }
    template <class T = QWidget>
    T* findKey(const char* key) const {
        return findKey<T>(QString::fromLatin1(key));
    }

    // A real click in the middle of a visible view.
    void click(QWidget* view) {
        ASSERT_TRUE(view) << "nothing to click";
        QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
        settleUi(6);
    }

    QList<ui::ModalOverlay*> overlays() const { return ui::OverlayHost::of(root.get())->modals(); }

    std::size_t requestCount(const char* method, const char* path) const { return requestsTo(method, path); }

    // Saved under <build>/shop/ so the look can be reviewed by eye.
    void shoot(QWidget& view, const QString& name) {
        const QImage image = render(view);
        EXPECT_FALSE(isBlank(image)) << name.toStdString();
        const QString dir = test::renderDir(QStringLiteral("shop"));
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    bool directBuild = true;
    std::unique_ptr<QWidget> root;
    LocalizationScope* scope = nullptr;
    ui::Router* router = nullptr;
    QStringList messages;  // every message bar shown, in order
    std::vector<ShopPaymentRequest> payments;
    std::optional<Json> paymentAnswer;
};

}  // namespace qm::test
