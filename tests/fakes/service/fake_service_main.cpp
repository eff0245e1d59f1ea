// Serves the fake service with its sample data on loopback for local runs and end-to-end
// tests. Prints the API base once it listens; with --settings-out, first writes the
// settings file that points the app at it (QM_SETTINGS_FILE). The sample servers are
// listeners of their own on 127.0.0.1, so the app's probes find latencies.
#include "tests/fakes/service/card_processor.h"
#include "tests/fakes/service/demo_backend.h"
#include "tests/fakes/service/demo_node.h"
#include "tests/fakes/service/fake_service.h"
#include "tests/fakes/service/test_ca.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool writeSettings(const QString& path, const qm::test::FakeService& service, const qm::test::FakeCardProcessor& processor) {
    const nlohmann::ordered_json settings = {
        {"extra_ca_file", qm::test::testCaFile().toStdString()},
        {"fake_service_address", service.address().toStdString()},
        {"fixed_api_base", service.baseUrl().toString().toStdString()},
        {"card_processor_base", processor.base(service.port()).toStdString()},
        // No server domain: the app probes each server at its "addr", a demo node.
        {"server_domain", ""},
    };
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::fromStdString(settings.dump(2) + "\n")) >= 0 &&
           file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The fake service with sample data, over TLS on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default: any free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption settingsOption(QStringLiteral("settings-out"),
                                            QStringLiteral("Write a settings file for QM_SETTINGS_FILE to PATH."),
                                            QStringLiteral("PATH"));
    const QCommandLineOption serversOption(QStringLiteral("servers"),
                                           QStringLiteral("How many servers the list holds (default 3, one per zone)."),
                                           QStringLiteral("N"), QStringLiteral("3"));
    parser.addOptions({portOption, settingsOption, serversOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "fake-service: --port wants a number from 0 to 65535\n");
        return 2;
    }

    qm::test::FakeService service{quint16(port)};
    if (!service.isListening()) {
        std::fprintf(stderr, "fake-service: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    bool countOk = false;
    const int servers = parser.value(serversOption).toInt(&countOk);
    if (!countOk || servers < 1 || servers > 100'000) {
        std::fprintf(stderr, "fake-service: --servers wants a number from 1 to 100000\n");
        return 2;
    }

    std::vector<std::unique_ptr<qm::test::DemoNode>> nodes;
    std::vector<qm::test::DemoBackend::ServerNode> serverNodes;
    for (const auto& zone : qm::test::kDemoNodeZones) {
        auto& node = nodes.emplace_back(std::make_unique<qm::test::DemoNode>(zone.retries));
        if (!node->isListening()) {
            std::fprintf(stderr, "fake-service: cannot listen for the %s node on 127.0.0.1\n", zone.zone);
            return 1;
        }
        serverNodes.push_back({QString::fromLatin1(zone.zone), QString::fromLatin1(zone.city), QStringLiteral("127.0.0.1"), node->port()});
    }
    qm::test::DemoBackend backend{service};
    backend.setServerNodes(std::move(serverNodes));
    backend.setServerCount(servers);
    backend.setSampleWallets(true);
    // No mail leaves a local run: the codes a registration, reset or deletion asks for are shown here.
    backend.setCodeListener([](const QString& email, const QString& code) {
        std::fprintf(stderr, "fake-service: the code for %s is %s\n", qPrintable(email), qPrintable(code));
        std::fflush(stderr);
    });
    // The card processor answers on its own host name: the same server, reached as "localhost".
    qm::test::FakeCardProcessor processor{service, QStringLiteral("localhost")};
    if (parser.isSet(settingsOption) && !writeSettings(parser.value(settingsOption), service, processor)) {
        std::fprintf(stderr, "fake-service: cannot write %s\n", qPrintable(parser.value(settingsOption)));
        return 1;
    }
    std::printf("%s\n", qPrintable(service.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
