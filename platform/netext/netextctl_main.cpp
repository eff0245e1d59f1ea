// netextctl: drives netextd as the user and the system would.
//   netextctl describe
//   netextctl approve <extension-id> | defer <extension-id> | reset <extension-id>
//   netextctl fail <extension-id> <code> [description]
//   netextctl auto-approve on|off
//   netextctl sleep | wake
#include "platform/netext/broker_client.h"
#include "platform/netext/protocol.h"

#include <QCoreApplication>

#include <cstdio>

namespace t = qm::netext::protocol::type;
using Json = nlohmann::ordered_json;

namespace {

// Returns 2, which scripts can tell from the 1 of a request that the broker refused.
int usage() {
    std::fprintf(stderr,
                 "usage: netextctl describe | approve ID | defer ID | reset ID | fail ID CODE [DESCRIPTION] | auto-approve on|off | sleep | wake\n");
    return 2;
}

}  // namespace

// Turns the command line into one message type and body, sends it as a single request, and stays
// in the event loop until the callback sets the exit status.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return usage();
    const QString command = args[0];
    const auto id = [&] { return args.value(1).toStdString(); };

    // Stays null unless both the word and the argument count match, so "sleep now" or a bare
    // "approve" ends in the usage text and nothing is sent.
    const char* type = nullptr;
    Json body = Json::object();
    if (command == QLatin1String("describe") && args.size() == 1) type = t::kDescribe;
    else if (command == QLatin1String("sleep") && args.size() == 1) type = t::kSleep;
    else if (command == QLatin1String("wake") && args.size() == 1) type = t::kWake;
    else if (command == QLatin1String("approve") && args.size() == 2) type = t::kApprove, body["identifier"] = id();
    else if (command == QLatin1String("defer") && args.size() == 2) type = t::kDefer, body["identifier"] = id();
    else if (command == QLatin1String("reset") && args.size() == 2) type = t::kReset, body["identifier"] = id();
    else if (command == QLatin1String("fail") && (args.size() == 3 || args.size() == 4)) {
        // toInt() gives 0 for text that is no number; without the flag, "fail ID abc" would be
        // sent as code 0.
        bool ok = false;
        const int code = args[2].toInt(&ok);
        if (!ok) return usage();
        type = t::kFail;
        // With three arguments, as in "fail ID 4", the description falls back to "Activation
        // failed".
        body = {{"identifier", id()}, {"code", code}, {"description", args.value(3, QStringLiteral("Activation failed")).toStdString()}};
    } else if (command == QLatin1String("auto-approve") && args.size() == 2 && (args[1] == QLatin1String("on") || args[1] == QLatin1String("off"))) {
        type = t::kAutoApprove;
        body["enabled"] = args[1] == QLatin1String("on");
    }
    if (!type) return usage();

    qm::netext::BrokerClient client(QStringLiteral("netextctl"));
    // Failure is the default; the callback lowers it to 0 when the reply carries no error.
    int status = 1;
    client.request(type, body, [&](const Json& result, const std::optional<qm::netext::NetextError>& error) {
        if (error) {
            std::fprintf(stderr, "netextctl: %s\n", qPrintable(error->description));
        } else {
            // This compares pointers, not text, which works because type was assigned from this
            // same constant.
            if (type == t::kDescribe) std::printf("%s\n", result.dump(2).c_str());
            status = 0;
        }
        QCoreApplication::exit(status);
    });
    app.exec();
    return status;
}
