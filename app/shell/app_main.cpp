#include "app/shell/placeholder_view.h"
#include "app/shell/startup_trace.h"
#include "common/log.h"
#include "platform/toolkit/app_context.h"

// App's default entry point, called once by the host's engine.
extern "C" Q_DECL_EXPORT void qm_app_main(qm::toolkit::AppContext* context) {
    // Nothing may cross back into the engine's C call.
    try {
        qm::beginStartupTrace();
        context->setRootWidget(new qm::PlaceholderView);
    } catch (const std::exception& e) {
        qm::Logger(QStringLiteral("[App] ")).error(QStringLiteral("start-up failed: %1").arg(QString::fromUtf8(e.what())));
    }
}
