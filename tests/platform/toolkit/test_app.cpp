// A small App for the engine's tests: a named root view and a channel that echoes its
// arguments and looks up the host's plugins.
#include "platform/toolkit/app_context.h"
#include "platform/toolkit/method_channel.h"

#include <QLabel>

extern "C" Q_DECL_EXPORT void qm_app_main(qm::toolkit::AppContext* context) {
    auto* root = new QLabel(QStringLiteral("test app"));
    root->setObjectName(QStringLiteral("test-app-root"));
    context->setRootWidget(root);

    qm::toolkit::PluginRegistry& plugins = context->plugins();
    qm::toolkit::MethodChannel(QStringLiteral("test/app"), context->messenger())
        .setMethodCallHandler([&plugins](const qm::toolkit::MethodCall& call, qm::toolkit::MethodReply reply) {
            if (call.method == QLatin1String("plugin")) {
                const QObject* plugin = plugins.plugin(call.arguments.string().value_or(QString()));
                return reply.success(plugin ? qm::toolkit::Value(plugin->objectName()) : qm::toolkit::Value());
            }
            reply.success(call.arguments);
        });
}
