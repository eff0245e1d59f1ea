#pragma once

#include "common/async.h"
#include "common/clock.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace qm {

namespace toolkit { class AppContext; }

class CoreChannelClient;

// App's start-up steps in their fixed order. The root view comes first, so its first frame
// waits for nothing it does not draw: the service is initialised with its stores at hand, but
// what it opens (the Secret Service probe and the stored sign-in) waits for `firstFrame`, and
// the service's start (discovery, TLS) follows the initialisation. The service steps are
// given so a test can stand in for the service layer.
class AppStartup {
public:
    struct Services {
        std::function<QCoro::Task<>(Shared<void> firstFrame)> initializeService;
        std::function<QCoro::Task<>()> ensureStarted;  // not awaited
        std::function<QWidget*(CoreChannelClient& client)> buildRoot;
    };

    static constexpr qint64 kImageCacheBytes = 41'943'040;
    // A window that is not painted (hidden, minimised) holds the start-up back no longer.
    static constexpr Millis kFirstFrameLimit{500};

    AppStartup(toolkit::AppContext& context, Services services);
    ~AppStartup();

    QCoro::Task<> run();

    // Made by run() before the host is first asked anything; lives as long as this start-up.
    CoreChannelClient* coreChannelClient() const { return m_client.get(); }

private:
    toolkit::AppContext& m_context;
    Services m_services;
    std::unique_ptr<CoreChannelClient> m_client;
};

}  // namespace qm
