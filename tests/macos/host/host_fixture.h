/*
 * Puts a real CoreBridge into a process of its own making: a bundle written to a temporary folder,
 * environment variables that point its containers and defaults there, and a clock that stands
 * still. A test may add configurations or listen first, then calls makeBridge(), which runs the
 * launch steps. Calls go out through App's end of the messenger pair, and settle() carries them to
 * the host and the replies back.
 */
#pragma once

#include "fake_system.h"
#include "common/log.h"
#include "platform/toolkit/event_channel.h"
#include "platform/toolkit/method_channel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qm::test {

using toolkit::MethodResult;
using toolkit::Value;

// Lets every queued delivery run; channels and the fakes never answer inside a call.
inline void settle() {
    // Running one delivery can queue the next, as a call, a fake's completion and the reply do in
    // turn, hence several passes. None of them waits, so timers on the virtual clock are not
    // affected.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A CoreBridge on one end of a linked messenger pair, App's channels on the other, the scripted
// system, a virtual clock and private containers and defaults in a temporary folder.
class CoreBridgeFixture : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QM_GROUP_CONTAINERS", m_dir.filePath(QStringLiteral("groups")).toUtf8());
        qputenv("QM_DEFAULTS_DIR", m_dir.filePath(QStringLiteral("defaults")).toUtf8());
        Clock::setInstance(&clock);
        toolkit::BinaryMessenger::link(hostEnd, appEnd);
    }

    // The bridge goes first, and what it left queued runs while the fakes and the clock still
    // exist. The global clock is cleared last, as it points to a member of this fixture.
    void TearDown() override {
        bridge.reset();
        settle();
        Clock::setInstance(nullptr);
    }

    // A host bundle in either packaging; the system-extension one carries Packetry.
    HostPackaging packaging(bool systemExtension, const QByteArray& extensionInfo = R"({"CFBundleDisplayName": "Quillmoor Tunnel"})") {
        // Each packaging has its own folder, so a test can make one after the other without the
        // extension of the first showing up in the second.
        const QString bundle = m_dir.filePath(systemExtension ? QStringLiteral("direct/Quillmoor.app") : QStringLiteral("store/Quillmoor.app"));
        QDir().mkpath(bundle + QStringLiteral("/Contents"));
        writeFile(bundle + QStringLiteral("/Contents/Info.json"), R"({"CFBundleIdentifier": "com.tarbeck.quillmoor.direct", "CFBundleDisplayName": "Quillmoor"})");
        if (systemExtension) {
            // The folder is named after the identifier that providerId(true) returns; the two must
            // stay in step.
            const QString extension = bundle + QStringLiteral("/Contents/Library/SystemExtensions/com.tarbeck.quillmoor.direct.packetry.systemextension");
            QDir().mkpath(extension + QStringLiteral("/Contents"));
            writeFile(extension + QStringLiteral("/Contents/Info.json"), extensionInfo);
        }
        return HostPackaging::of(bundle, QStringLiteral("com.tarbeck.quillmoor.direct"));
    }

    // ASSERT_TRUE returns from the function it stands in and so needs a void one. The caller
    // carries on, with the failure recorded.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Adoption at launch is finished on return, so whatever it should find must be in
    // `preferences` beforehand. A second call replaces the bridge.
    void makeBridge(bool systemExtension) {
        bridge = std::make_unique<CoreBridge>(CoreBridge::System{packaging(systemExtension), preferences, extensions, clock});
        bridge->setup(hostEnd);
        bridge->adoptAtLaunch();
        settle();
    }

    // Starts a call; the outcome is there once the host has answered.
    Shared<MethodResult> call(const QString& method, Value arguments = {}) {
        return Shared<MethodResult>::run(core.invokeMethod(method, std::move(arguments)));
    }

    // For calls that end without the clock moving. One still open fails the test and yields a
    // missing-handler result, since there is no value to read yet.
    MethodResult answerOf(const QString& method, Value arguments = {}) {
        auto outcome = call(method, std::move(arguments));
        settle();
        EXPECT_TRUE(outcome.isDone()) << method.toStdString() << " was not answered";
        return outcome.isDone() ? outcome.value() : MethodResult::missingHandler();
    }

    // The configuration is passed as text holding JSON, not as a nested map.
    static Value startArguments(const QString& config = QStringLiteral("{\"outbounds\":[]}")) {
        return Value::Map{{QStringLiteral("config"), config}};
    }

    // Status texts App's listener received.
    std::unique_ptr<toolkit::EventSubscription> listen() {
        // Keeps the status text from each event's "data", in order of arrival.
        return status.listen({[this](const Value& event) { events.push_back(*event.value(QStringLiteral("data")).string()); }});
    }

    QString providerId(bool systemExtension) { return systemExtension ? QStringLiteral("com.tarbeck.quillmoor.direct.packetry") : QStringLiteral("com.tarbeck.quillmoor.service"); }

    QTemporaryDir m_dir;
    VirtualClock clock;
    toolkit::BinaryMessenger hostEnd;
    toolkit::BinaryMessenger appEnd;
    toolkit::MethodChannel core{QStringLiteral("com.tarbeck.quillmoor/core"), appEnd};
    toolkit::EventChannel status{QStringLiteral("com.tarbeck.quillmoor/status"), appEnd};
    FakePreferences preferences;
    // Built from the client inside `preferences`, which must therefore be declared first.
    FakeExtensions extensions{preferences.client};
    std::unique_ptr<CoreBridge> bridge;
    std::vector<QString> events;
    log::Capture logs;
};

}  // namespace qm::test
