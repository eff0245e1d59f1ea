// netextd: the VPN broker. Usage: netextd [--socket PATH] [--state DIR] [--providers DIR] [--auto-approve] [--real-tun]
#include "platform/foundation/private_folder.h"
#include "platform/netext/broker.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/broker_paths.h"
#include "platform/netext/network_namespace.h"

#include "common/log.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // The broker outlives whoever started it and holds its stderr: once that reader has gone, a
    // line logged must fail with EPIPE, not end the daemon. Sockets send with MSG_NOSIGNAL too.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption socket(QStringLiteral("socket"), QStringLiteral("Socket path."), QStringLiteral("path"), qm::netext::brokerSocketPath());
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("State folder."), QStringLiteral("dir"), qm::netext::defaultStateFolder());
    const QCommandLineOption providers(QStringLiteral("providers"), QStringLiteral("Provider executables."), QStringLiteral("dir"),
                                       qm::netext::defaultProvidersFolder());
    const QCommandLineOption autoApprove(QStringLiteral("auto-approve"), QStringLiteral("Approve system extensions without asking."));
    const QCommandLineOption realTun(QStringLiteral("real-tun"), QStringLiteral("Make real TUN devices (private network namespaces only)."));
    parser.addOptions({socket, state, providers, autoApprove, realTun});
    parser.process(app);

    qm::netext::Broker::Options options{parser.value(state), parser.value(providers),
                                        parser.isSet(autoApprove) || qEnvironmentVariable("QM_NETEXT_AUTO_APPROVE") == QLatin1String("1"),
                                        parser.isSet(realTun) || qEnvironmentVariable("QM_NETEXT_REAL_TUN") == QLatin1String("1")};
    // Real devices and routes would change the machine's network; only a namespace of a test's own may get them.
    if (options.realTun) {
        if (const auto refusal = qm::netext::realTunRefusal(qm::netext::readNamespaceFacts())) {
            qm::Logger(QStringLiteral("[netextd] ")).error(QStringLiteral("refusing real TUN devices: ") + *refusal);
            return 1;
        }
    }
    if (!qm::foundation::makePrivateFolder(options.stateFolder)) {
        std::fprintf(stderr, "netextd: cannot use state folder %s\n", qPrintable(options.stateFolder));
        return 1;
    }
    qm::netext::Broker broker(options);
    if (!broker.load()) {
        std::fprintf(stderr, "netextd: cannot read the state in %s\n", qPrintable(options.stateFolder));
        return 1;
    }
    if (!broker.listen(parser.value(socket))) {
        std::fprintf(stderr, "netextd: cannot listen at %s (in use, or its folder is not ours)\n", qPrintable(parser.value(socket)));
        return 1;
    }
    return app.exec();
}
