#pragma once

#include "app/community/notice_bell.h"
#include "app/community/notice_popup_store.h"
#include "app/connection/core_channel_client.h"
#include "app/service/api_provider.h"
#include "app/service/key_value_store.h"
#include "app/service/settings_store.h"
#include "app/shell/app_root.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/row_list.h"
#include "app/shell/window_title_updater.h"
#include "platform/toolkit/method_channel.h"
#include "app/kit/message_bar_content.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/router.h"
#include "tests/app/connection_core/fake_host.h"
#include "tests/app/service_data/data_fixture.h"
#include "tests/support/render.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

namespace qm::test {

// The app root over the demo backend, as the window holds it, on the virtual clock.
class CommunityFixture : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        // Tap guards and throttles remember monotonic times for the whole process: each case
        // starts on a later day than any case before it.
        static int day = 0;
        clock.advance(Millis(std::int64_t(++day) * 86'400'000));
        // The pop-up's seen ids live in the app's preferences: this test's file, not the user's.
        KeyValueStore::installShared(std::move(*KeyValueStore::open(dir.path() + QStringLiteral("/shared.sqlite"))));
        NoticePopupStore::resetProcessState();
        host.serveStatus();
        host.answer(QStringLiteral("getTlxStatus"), QStringLiteral("STOPPED"));
        branding.setMethodCallHandler([](const toolkit::MethodCall&, toolkit::MethodReply reply) { reply.success(); });
        client = std::make_unique<CoreChannelClient>(host.app);
        root = std::make_unique<AppRoot>(AppRoot::Services{*api, *transport, *store, *client, host.app});
        setSize(420, 800);
        root->show();
        // The landing's start-up (with its silent guest account) ends on the dashboard.
        ASSERT_TRUE(settleUntil([this] { return root->router()->location() == QStringLiteral("/dashboard"); }));
        // The dashboard's own bell would share the count and the pop-up with the bells a case
        // places: the cases count requests and pop-ups of their own bells only.
        qDeleteAll(root->findChildren<NoticeBell*>());
        ASSERT_TRUE(modals().isEmpty());
    }

    void TearDown() override {
        root.reset();
        client.reset();
        KeyValueStore::installShared(nullptr);
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        DataFixture::TearDown();
    }

    // The theme as the user picks it: the app root follows the settings.
    void useTheme(ThemeMode mode) {
        ASSERT_TRUE(drive(settings().setThemeMode(mode)));
        settleUi(6);
    }

    void setSize(int width, int height) {
        ui::MediaData media;
        media.size = QSizeF(width, height);
        ui::overrideMediaData(root.get(), media);
        root->resize(width, height);
        settleUi();
    }

    // Lets answers arrive and frames run while virtual time moves in small steps.
    void settleUi(int rounds = 20) {
        for (int i = 0; i < rounds; ++i) {
            settle();
            QTest::qWait(2);
            clock.advance(Millis(50));
        }
    }

    // Moves virtual time on in 1 s steps, letting answers in flight arrive between them
    // (one jump would time out a request the loopback service is still answering).
    void advanceSlowly(Millis by) {
        for (Millis done{0}; done < by; done += Millis(1000)) {
            clock.advance(std::min(Millis(1000), by - done));
            settle();
            QTest::qWait(1);
        }
    }

    // Waits up to 5 s of real time (for the loopback service) until `done` holds, moving
    // virtual time on slowly meanwhile.
    template <typename Check>
    bool settleUntil(Check done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) {
            settle();
            QTest::qWait(5);
            clock.advance(Millis(10));
        }
        return done();
    }

    QString go(const QString& location) {
        root->router()->go(location);
        settleUi();
        return root->router()->location();
    }

    // Signed in through the service, then seen by the provider as the app sees a sign-in:
    // the profile and the session's data loaded.
    DemoBackend::Account& userSignedIn() {
        auto& account = signedIn();
        drive(provider().refreshAccount());
        settleUi();
        return account;
    }

    void signOut() {
        drive(provider().logout(true));
        settleUi();
    }

    ApiProvider& provider() { return *findApiProvider(root->router()); }
    SettingsStore& settings() { return *findSettingsStore(root->router()); }
    QWidget* page() const { return root->router()->topPage(); }
    QList<ui::ModalOverlay*> modals() const { return ui::OverlayHost::of(root.get())->modals(); }

    // The text of the message bar on screen, or empty.
    QString shownMessage() const {
        auto* bar = ui::OverlayHost::of(root.get())->messageBars()->current();
        return bar ? static_cast<MessageBarContent*>(bar->content())->text() : QString();
    }

    template <class T = QWidget>
    T* find(const QString& key) const {
        return root->findChild<T*>(key);
    }

    // A click as a person makes it: press and release inside the widget.
    void tap(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settleUi();
    }

    // The same on a painted row of the list `key`: scrolled into view, then pressed and released
    // inside it.
    void tapRow(const QString& key, int row) {
        auto* list = find<RowList>(key);
        ASSERT_TRUE(list && list->isVisible()) << key.toStdString();
        ASSERT_TRUE(row >= 0 && row < list->model()->rowCount()) << key.toStdString() << "#" << row;
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        settle();  // the scroll, without moving the clock: a press at a time a test has taken
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(index).center());
        settleUi();
    }

    FakeHost host;
    toolkit::MethodChannel branding{WindowTitleUpdater::kChannel, host.host};
    std::unique_ptr<CoreChannelClient> client;
    std::unique_ptr<AppRoot> root;
};

}  // namespace qm::test
