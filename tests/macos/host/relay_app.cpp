// A stand-in App for the window's tests: on "test/relay" it calls the method named in the
// arguments on the host's channel of that name, as App would, and answers what came back as
// {"kind", "value", "code", "message"}.
#include "common/async.h"
#include "platform/toolkit/app_context.h"
#include "platform/toolkit/method_channel.h"

#include <QLabel>

namespace {

using namespace qm::toolkit;

QCoro::Task<> relay(BinaryMessenger* messenger, MethodCall call, MethodReply reply) {
    const MethodChannel target(*call.arguments.value("channel").string(), *messenger);
    const QString method = *call.arguments.value("method").string();
    const Value arguments = call.arguments.value("arguments");
    const MethodResult result = co_await target.invokeMethod(method, arguments);
    reply.success(Value::Map{{"kind", std::int64_t(result.kind())},
                             {"value", result.value()},
                             {"code", result.error().code},
                             {"message", result.error().message}});
}

}  // namespace

extern "C" Q_DECL_EXPORT void qm_app_main(AppContext* context) {
    context->setRootWidget(new QLabel(QStringLiteral("relay app")));
    BinaryMessenger* messenger = &context->messenger();
    MethodChannel(QStringLiteral("test/relay"), *messenger).setMethodCallHandler([messenger](const MethodCall& call, MethodReply reply) {
        qm::detach(relay(messenger, call, reply), "relay");
    });
}
