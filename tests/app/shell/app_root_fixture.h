#pragma once

#include "app/community/notice_popup_store.h"
#include "app/connection/core_channel_client.h"
#include "app/shell/app_root.h"
#include "app/shell/window_title_updater.h"
#include "platform/toolkit/method_channel.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/router.h"
#include "tests/app/connection_core/fake_host.h"
#include "tests/app/service_data/data_fixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <vector>

namespace qm::test {

// The whole app root over the demo backend, with a host that serves the core, status and
// branding channels and records the titles it is sent. Pages are reached through its router.
class AppRootFixture : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        // The pop-up's seen ids live in the app's preferences: this test's file, not the home's.
        KeyValueStore::installShared(std::move(*KeyValueStore::open(dir.path() + QStringLiteral("/shared.sqlite"))));
        NoticePopupStore::resetProcessState();
        backend->clearNotices();
        host.serveStatus();
        host.answer(QStringLiteral("getTlxStatus"), QStringLiteral("STOPPED"));
        branding.setMethodCallHandler([this](const toolkit::MethodCall& call, toolkit::MethodReply reply) {
            titles.push_back(call.arguments.string().value_or(QString()));
            reply.success();
        });
        client = std::make_unique<CoreChannelClient>(host.app);
        root = std::make_unique<AppRoot>(AppRoot::Services{*api, *transport, *store, *client, host.app});
        setWidth(420);
        settleUi();
    }

    void TearDown() override {
        root.reset();
        client.reset();
        KeyValueStore::installShared(nullptr);
        DataFixture::TearDown();
    }

    void setWidth(double width, double height = 800) {
        ui::MediaData media;
        media.size = QSizeF(width, height);
        ui::overrideMediaData(root.get(), media);
        root->resize(int(width), int(height));
        settleUi();
    }

    // Lets queued deliveries, network answers and a second of animation run.
    void settleUi() {
        for (int i = 0; i < 20; ++i) {
            test::settle();
            clock.advance(Millis(50));
        }
    }

    // Settles until `done` holds, waiting up to 5 s of real time for the loopback service while
    // virtual time moves on slowly (a busy machine answers late).
    template <typename Check>
    bool settleUntil(Check done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) {
            test::settle();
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

    FakeHost host;
    toolkit::MethodChannel branding{WindowTitleUpdater::kChannel, host.host};
    std::vector<QString> titles;
    std::unique_ptr<CoreChannelClient> client;
    std::unique_ptr<AppRoot> root;
};

}  // namespace qm::test
