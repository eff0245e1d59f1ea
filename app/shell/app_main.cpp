#include "app/service/api_service.h"
#include "app/service/api_transport.h"
#include "app/service/key_value_store.h"
#include "app/service/secret_store.h"
#include "app/service/trusted_roots.h"
#include "app/shell/app_root.h"
#include "app/shell/app_startup.h"
#include "common/async.h"
#include "common/log.h"
#include "platform/toolkit/app_context.h"
#include "platform/toolkit/ui/picture_cache.h"

#include <QStandardPaths>

#include <memory>

namespace {

QCoro::Task<> initializeService(qm::Shared<void> firstFrame) {
    qm::ApiService& service = qm::ApiService::instance();
    service.setSessionNoticeHook([] {
        if (qm::sessionNoticeHook) qm::sessionNoticeHook();
    });
    // The preferences open now: the first frame follows their theme and language.
    auto initializing = service.initializeService(qm::KeyValueStore::shared(), qm::openSecretStoreAfter(firstFrame));
    // Read on a worker from the first frame on, beside the service's initialisation; the first
    // request awaits it.
    co_await firstFrame;
    qm::trustedRootsLoaded();
    co_await std::move(initializing);
}

}  // namespace

// App's default entry point, called once by the host's engine.
extern "C" Q_DECL_EXPORT void qm_app_main(qm::toolkit::AppContext* context) {
    // Nothing may cross back into the engine's C call.
    try {
        qm::KeyValueStore::openSharedAhead();
        qm::ui::PictureCache::instance().setFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                               QStringLiteral("/quillmoor/pictures"));
        // Lives for the process: it holds the core-channel client that the root keeps using.
        static std::unique_ptr<qm::AppStartup> startup;
        startup = std::make_unique<qm::AppStartup>(
            *context, qm::AppStartup::Services{
                          &initializeService,
                          [] { return qm::ApiService::instance().ensureStarted(); },
                          [context](qm::CoreChannelClient& client) -> QWidget* {
                              return new qm::AppRoot({qm::ApiService::instance(), qm::ApiTransport::instance(),
                                                      qm::KeyValueStore::shared(), client, context->messenger()});
                          },
                      });
        qm::detach(startup->run(), "startup");
    } catch (const std::exception& e) {
        qm::Logger(QStringLiteral("[App] ")).error(QStringLiteral("start-up failed: %1").arg(QString::fromUtf8(e.what())));
    }
}
