/*
 * Builds an AppRoot over the data fixture's services and a fake host, shows it, and drives it by
 * stepping the fixture's clock. SetUp gives the host its answers before the client and the root
 * come to exist, and TearDown undoes this in reverse. The helpers that change the size or the
 * location end in settleUi(), so a caller reads a page that has had time to react.
 */
#pragma once

#include "app/connection/core_channel_client.h"
#include "app/shell/app_root.h"
#include "app/kit/message_bar_content.h"
#include "app/shell/window_title_updater.h"
#include "platform/toolkit/method_channel.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/router.h"
#include "tests/app/connection_core/fake_host.h"
#include "tests/app/service_data/data_fixture.h"
#include "tests/support/real_pace.h"

#include <QTest>

namespace qm::test {

// The whole app root over the demo backend, at a phone's size, on virtual time.
class AppRootFixture : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        backend->clearNotices();
        host.serveStatus();
        host.answer(QStringLiteral("getTlxStatus"), QStringLiteral("STOPPED"));
        branding.setMethodCallHandler([](const toolkit::MethodCall&, toolkit::MethodReply reply) { reply.success(); });
        client = std::make_unique<CoreChannelClient>(host.app);
        root = std::make_unique<AppRoot>(AppRoot::Services{*api, *transport, *store, *client, host.app});
        setSize(420, 860);
        root->show();
        settleUi();
    }

    void TearDown() override {
        // The root was built on the client and on the services of DataFixture, so it goes first
        // and they go after it.
        root.reset();
        client.reset();
        DataFixture::TearDown();
    }

    void setSize(int width, int height) {
        ui::MediaData media;
        media.size = QSizeF(width, height);
        // The overridden media data and the widget's real size get the same numbers, so layout
        // choices and geometry agree.
        ui::overrideMediaData(root.get(), media);
        root->resize(width, height);
        settleUi();
    }

    // Lets events, network answers and 1 s of virtual time run.
    void settleUi(int steps = 20) {
        for (int i = 0; i < steps; ++i) {
            test::settle();
            clock.advance(Millis(50));
        }
    }

    template <typename Predicate>
    bool runUntil(Predicate done) {
        return runAtRealPace(clock, done);
    }

    // Returns where the router stands after settling, not what was asked for, so a redirect shows
    // in the result.
    QString go(const QString& location) {
        root->router()->go(location);
        settleUi();
        return root->router()->location();
    }

    QWidget* page() const { return root->router()->topPage(); }
    ui::ModalOverlay* topModal() const { return ui::OverlayHost::of(root.get())->topModal(); }

    // The text of the message bar on screen; empty when none is.
    QString messageShown() const {
        const auto bars = root->findChildren<MessageBarContent*>();
        return bars.isEmpty() ? QString() : bars.last()->text();
    }

    FakeHost host;
    // Members are built in order of declaration, so `host` has to stay above this channel, which
    // uses it.
    toolkit::MethodChannel branding{WindowTitleUpdater::kChannel, host.host};
    std::unique_ptr<CoreChannelClient> client;
    std::unique_ptr<AppRoot> root;
};

}  // namespace qm::test
