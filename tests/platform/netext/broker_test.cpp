/*
 * Drives a real broker process through the client library, a control tool and raw sockets, and
 * checks tunnels, stored configurations and extension activation. The fixture passes the socket,
 * state and provider paths in the environment, and the first client call that needs a broker
 * starts one. Answers arrive as callbacks on the event loop, so the helpers run that loop until
 * the answer is in and then return it like a plain call. Several tests kill the broker, the
 * provider or the client halfway to see what survives.
 */
#include "platform/netext/broker_client.h"
#include "platform/netext/broker_endpoint.h"
#include "platform/netext/frame_reader.h"
#include "platform/netext/peer.h"
#include "platform/netext/system_extension_manager.h"
#include "platform/netext/system_extension_request.h"
#include "platform/netext/tunnel_provider_manager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qm::netext;
using Json = nlohmann::ordered_json;

namespace {

// The provider's link in the providers folder carries the same name, so the two must stay equal
// for a start to find the program.
const QString kProviderId = QStringLiteral("com.example.host.packetry");
const QString kHostId = QStringLiteral("com.example.host");

// Each test gets its own broker (started on demand by the client), state and providers folder.
class BrokerTest : public testing::Test {
protected:
    // The environment has to be complete before the first client call, because the broker started
    // by that call inherits it.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QM_NETEXT_SOCKET", m_dir.filePath(QStringLiteral("run/netextd.sock")).toUtf8());
        qputenv("QM_NETEXT_STATE", m_dir.filePath(QStringLiteral("state")).toUtf8());
        qputenv("QM_NETEXT_PROVIDERS", m_dir.filePath(QStringLiteral("providers")).toUtf8());
        qputenv("QM_NETEXTD", QM_NETEXTD);
        QDir().mkpath(m_dir.filePath(QStringLiteral("providers")));
        ASSERT_TRUE(QFile::link(QStringLiteral(QM_TEST_PROVIDER), m_dir.filePath(QStringLiteral("providers/")) + kProviderId));
        m_client = std::make_unique<BrokerClient>(kHostId);
    }

    // The client goes first, so nothing here can ask for a new broker while the old one is ending.
    // killBroker waits for the end, so the temporary folder is removed after the broker has let go
    // of it.
    void TearDown() override {
        m_client.reset();
        killBroker(SIGTERM);
    }

    // Connects to the socket and asks for the credentials of the process at the other end. It
    // starts no broker: 0 means nobody answered. A successful call is a short client visit that
    // the broker notices.
    static pid_t brokerPid() {
        const int fd = connectToBroker(brokerSocketPath());
        if (fd < 0) return 0;
        const auto peer = peerCredentials(fd);
        ::close(fd);
        return peer ? peer->pid : 0;
    }

    // Does nothing without a running broker. Otherwise it waits up to 3 seconds until connecting
    // fails, and the event loop runs meanwhile, so clients in this process can notice the hang-up.
    static void killBroker(int signal) {
        if (const pid_t pid = brokerPid()) {
            ::kill(pid, signal);
            EXPECT_TRUE(QTest::qWaitFor([] { return brokerPid() == 0; }, 3000));
        }
    }

    static Json ctl(const QStringList& args) {
        QProcess tool;
        tool.start(QStringLiteral(QM_NETEXTCTL), args);
        EXPECT_TRUE(tool.waitForFinished(5000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        // Parsing without exceptions turns output that is not JSON into a discarded value instead
        // of ending the test program.
        return Json::parse(tool.readAllStandardOutput().toStdString(), nullptr, false);
    }

    // Stores an enabled configuration and returns its manager once the broker has confirmed. The
    // word "secret" inside it is what a later test searches for in the broker's output and files.
    std::shared_ptr<TunnelProviderManager> saveConfiguration(BrokerClient& client) {
        auto manager = std::make_shared<TunnelProviderManager>(client);
        manager->setEnabled(true);
        manager->setLocalizedDescription(QStringLiteral("Quillmoor"));
        manager->setProtocolConfiguration(TunnelProviderProtocol{kProviderId, QStringLiteral("Quillmoor"),
                                                                 QVariantMap{{QStringLiteral("config"), QStringLiteral("{\"node\":\"secret\"}")}}});
        bool done = false;
        manager->saveToPreferences([&](std::optional<NetextError> error) {
            EXPECT_FALSE(error) << error->description.toStdString();
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        return manager;
    }

    static TunnelProviderManagers loadAll(BrokerClient& client) {
        TunnelProviderManagers result;
        bool done = false;
        TunnelProviderManager::loadAllFromPreferences(client, [&](TunnelProviderManagers managers, std::optional<NetextError> error) {
            EXPECT_FALSE(error);
            result = managers;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        return result;
    }

    // An empty result means the start was accepted, not that the tunnel is up: a provider may
    // still refuse afterwards. Follow it with reaches() to learn how it went.
    static std::optional<NetextError> start(VpnConnection& connection, std::optional<QVariantMap> options = std::nullopt) {
        std::optional<NetextError> result;
        bool done = false;
        connection.startVPNTunnel(std::move(options), [&](std::optional<NetextError> error) {
            result = error;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
        return result;
    }

    // Polls the current status, so a state that passes quickly can be missed. A test that needs
    // the whole sequence has to listen to statusChanged.
    static bool reaches(VpnConnection& connection, VpnStatus status) {
        return QTest::qWaitFor([&] { return connection.status() == status; }, 5000);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<BrokerClient> m_client;
};

TEST_F(BrokerTest, RunsATunnelFromSaveToStop) {
    auto manager = saveConfiguration(*m_client);
    ASSERT_FALSE(manager->identifier().isEmpty());
    VpnConnection& connection = *manager->connection();
    std::vector<VpnStatus> seen;
    // Connected before the start, or the first change to Connecting could be lost.
    QObject::connect(&connection, &VpnConnection::statusChanged, [&] { seen.push_back(connection.status()); });

    EXPECT_EQ(start(connection, QVariantMap{{QStringLiteral("config"), QStringLiteral("{}")}}), std::nullopt);
    ASSERT_TRUE(reaches(connection, VpnStatus::Connected));
    EXPECT_EQ(seen, (std::vector{VpnStatus::Connecting, VpnStatus::Connected}));

    std::optional<QByteArray> answer;
    // The return value reports a failure to send, while the provider's answer comes later through
    // the callback, so both are checked.
    EXPECT_EQ(connection.sendProviderMessage("log:0", [&](std::optional<QByteArray> reply) { answer = reply; }), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    EXPECT_EQ(*answer, QByteArray("echo:log:0"));

    // The broker records what the provider applied and never shows the provider configuration's values.
    const Json described = ctl({QStringLiteral("describe")});
    const Json& entry = described["configurations"][0];
    EXPECT_EQ(entry["networkSettings"]["ipv4"]["addresses"][0], "172.19.0.1");
    // The search covers the whole dump, so the value would be found under any key.
    EXPECT_EQ(described.dump().find("secret"), std::string::npos);
    // Once the provider took the handoff, no copy stays on disk, whatever the host does next.
    EXPECT_FALSE(entry["protocol"].contains("providerConfiguration"));
    // The file is read directly, since the broker's description could hide a value that is still
    // stored.
    QFile stored(m_dir.filePath(QStringLiteral("state/configurations.json")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("secret"));

    connection.stopVPNTunnel();
    ASSERT_TRUE(reaches(connection, VpnStatus::Disconnected));
    EXPECT_EQ(seen.back(), VpnStatus::Disconnected);
    // With one signal per change the list is Connecting, Connected, Disconnecting, Disconnected,
    // and index 4 - 2 = 2 is the state before the last.
    EXPECT_EQ(seen[seen.size() - 2], VpnStatus::Disconnecting);
    // Without a running tunnel the error comes straight from the call.
    EXPECT_TRUE(connection.sendProviderMessage("log:0", [](auto) {}).has_value());
}

TEST_F(BrokerTest, FailedStartsAndMissingProvidersAreReported) {
    auto manager = saveConfiguration(*m_client);
    VpnConnection& connection = *manager->connection();
    // The option makes the provider refuse, yet the start itself is still accepted, so the reason
    // has to be fetched afterwards as the last disconnect error.
    EXPECT_EQ(start(connection, QVariantMap{{QStringLiteral("fail"), QStringLiteral("engine refused")}}), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.status() == VpnStatus::Disconnected; }, 5000));
    std::optional<NetextError> last;
    bool done = false;
    connection.fetchLastDisconnectError([&](std::optional<NetextError> error) { last = error, done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->description, QStringLiteral("engine refused"));

    auto orphan = std::make_shared<TunnelProviderManager>(*m_client);
    orphan->setEnabled(true);
    orphan->setProtocolConfiguration(TunnelProviderProtocol{QStringLiteral("com.example.absent"), QStringLiteral("Quillmoor"), std::nullopt});
    done = false;
    orphan->saveToPreferences([&](auto) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    // Here no provider of that name exists, and in contrast to the case above the start itself is
    // refused.
    const auto refused = start(*orphan->connection());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, int(VpnErrorCode::ConfigurationInvalid));
}

// The client once slept on the UI thread, up to 3 s, while a broker it started got ready.
TEST_F(BrokerTest, WaitsForAStartingBrokerOnTheClockWithoutBlocking) {
    // With this clock installed, time for the client's retries stands still until the test
    // advances it.
    qm::VirtualClock clock;
    qm::Clock::setInstance(&clock);
    bool answered = false;
    // The loadAll helper cannot be used here: it waits for the answer, which must not come yet.
    TunnelProviderManager::loadAllFromPreferences(*m_client, [&](TunnelProviderManagers, std::optional<NetextError> error) {
        EXPECT_FALSE(error);
        answered = true;
    });
    // However long a busy machine takes to start the broker, the client tries again only on
    // the clock: it has not connected once the broker answers others.
    EXPECT_TRUE(QTest::qWaitFor([] { return brokerPid() != 0; }, 10'000)) << "the broker did not start";
    // 50 ms of real time is longer than the 20 ms the clock is advanced below, so a client
    // retrying on real time would have answered by now.
    QTest::qWait(50);
    EXPECT_FALSE(answered) << "the client waited for the broker without the clock";
    clock.advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000)) << "the next try on the clock did not connect";
    // The clock is a local of this test, so the global pointer to it must be dropped before it
    // goes out of scope.
    qm::Clock::setInstance(nullptr);
}

TEST_F(BrokerTest, RefusesProviderIdentifiersThatAreNotPlainNames) {
    auto manager = std::make_shared<TunnelProviderManager>(*m_client);
    // Joined to the providers folder, this would name a program outside it. The refusal already
    // comes when saving, before any start.
    manager->setProtocolConfiguration(TunnelProviderProtocol{QStringLiteral("../../bin/sh"), QString(), std::nullopt});
    std::optional<NetextError> result;
    bool done = false;
    manager->saveToPreferences([&](std::optional<NetextError> error) { result = error, done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, int(VpnErrorCode::ConfigurationInvalid));
}

TEST_F(BrokerTest, AnAppSeesAndDrivesOnlyItsOwnConfigurations) {
    auto mine = saveConfiguration(*m_client);
    BrokerClient other(QStringLiteral("com.example.other"));
    EXPECT_TRUE(loadAll(other).isEmpty());
    ASSERT_EQ(loadAll(*m_client).size(), 1);

    // Another app that learns the identifier still cannot start or refresh it.
    auto intruder = std::make_shared<TunnelProviderManager>(other);
    // Sets the identifier directly, because loading under the other bundle identifier does not
    // return this configuration.
    intruder->connection()->setConfigurationId(mine->identifier());
    const auto refused = start(*intruder->connection());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, int(VpnErrorCode::ConfigurationStale));
    // The refused start must leave the owner's connection untouched.
    EXPECT_EQ(mine->connection()->status(), VpnStatus::Disconnected);
}

TEST_F(BrokerTest, TunnelOutlivesTheHostAndConfigurationsOutliveEverything) {
    auto manager = saveConfiguration(*m_client);
    ASSERT_EQ(start(*manager->connection()), std::nullopt);
    ASSERT_TRUE(reaches(*manager->connection(), VpnStatus::Connected));

    // The host quits and comes back: the tunnel still runs and is adopted.
    m_client = std::make_unique<BrokerClient>(kHostId);
    // The earlier manager belongs to the client that was just replaced, so from here on the test
    // reads nothing but its identifier and works with freshly loaded managers.
    auto adopted = loadAll(*m_client);
    ASSERT_EQ(adopted.size(), 1);
    EXPECT_EQ(adopted[0]->connection()->status(), VpnStatus::Connected);
    EXPECT_FALSE(adopted[0]->protocolConfiguration()->providerConfiguration) << "the handed-over copy outlived the start";

    // The provider dies: the connection drops with an error, the configuration stays.
    const qint64 providerPid = ctl({QStringLiteral("describe")})["configurations"][0]["providerPid"].get<qint64>();
    ::kill(pid_t(providerPid), SIGKILL);
    ASSERT_TRUE(reaches(*adopted[0]->connection(), VpnStatus::Disconnected));
    ASSERT_EQ(loadAll(*m_client).size(), 1);

    // The broker dies: the next call starts a new one, which still has the configuration.
    killBroker(SIGKILL);
    // SIGKILL left the broker no chance to save on its way out, so the configuration must have
    // been on disk already.
    const auto reloaded = loadAll(*m_client);
    ASSERT_EQ(reloaded.size(), 1);
    EXPECT_EQ(reloaded[0]->identifier(), manager->identifier());
    // The configuration handed over in the first start is no longer stored, and the tunnel must
    // come up without it.
    EXPECT_EQ(start(*reloaded[0]->connection()), std::nullopt);
    EXPECT_TRUE(reaches(*reloaded[0]->connection(), VpnStatus::Connected));
}

// A broker that died before its hang-up was read swallowed the next request: the write failed,
// the channel closed inside it, and the caller waited for an answer that never came.
TEST_F(BrokerTest, ARequestRacingTheBrokersDeathGoesToANewBroker) {
    auto manager = saveConfiguration(*m_client);
    const pid_t first = brokerPid();
    ASSERT_NE(first, 0);
    ::kill(first, SIGKILL);
    // Waits without the event loop, so the client has not read the hang-up yet.
    for (int i = 0; i < 500 && brokerPid() != 0; ++i) ::usleep(10'000);
    // The client still holds the connection to the dead broker when it sends this. The answer can
    // only come from a new broker that has read the configuration from disk.
    const auto reloaded = loadAll(*m_client);
    ASSERT_EQ(reloaded.size(), 1);
    EXPECT_EQ(reloaded[0]->identifier(), manager->identifier());
}

TEST_F(BrokerTest, AMalformedFrameDisconnectsOnlyThatClient) {
    auto manager = saveConfiguration(*m_client);
    const int rogue = connectToBroker(brokerSocketPath());
    ASSERT_GE(rogue, 0);
    // The first four bytes announce 5 bytes and "{nope" delivers exactly 5, so the frame is
    // complete and what fails is its JSON. The literal's closing zero is left out of the send: 4 +
    // 5 = 9 bytes.
    const char garbage[] = "\x00\x00\x00\x05{nope";
    ASSERT_EQ(::send(rogue, garbage, sizeof(garbage) - 1, 0), ssize_t(sizeof(garbage) - 1));
    char byte;
    // A result of 0 means the other side closed the connection in an orderly way.
    EXPECT_EQ(::recv(rogue, &byte, 1, 0), 0);  // hung up on
    ::close(rogue);
    EXPECT_EQ(loadAll(*m_client).size(), 1);
}

// A client of our own that speaks raw frames, to send what the client library never would.
class RawClient {
public:
    // This starts no broker, so one must be running already. Check isConnected() before using the
    // client.
    RawClient() : m_fd(connectToBroker(brokerSocketPath())) {}
    ~RawClient() { ::close(m_fd); }
    bool isConnected() const { return m_fd >= 0; }

    // A failed assertion leaves this method but not the calling test. MSG_NOSIGNAL turns a write
    // to a closed connection into an error, where SIGPIPE would end the whole test program.
    void send(const Json& message) {
        const QByteArray frame = encodeFrame(message);
        ASSERT_EQ(::send(m_fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL), ssize_t(frame.size()));
    }
    // The next message, or a discarded value once the broker hung up.
    Json receive() {
        // Bytes already received are tried first, since one read can bring several messages or
        // just a part of one. The socket is read when no whole message is waiting.
        for (;;) {
            Json message;
            QString why;
            if (m_reader.next(message, why) == FrameReader::Status::Message) return message;
            char buffer[4096];
            const ssize_t got = ::recv(m_fd, buffer, sizeof(buffer), 0);
            // A hang-up gives 0 and an error gives a negative number. Both end in a discarded
            // value, which no parsed message can be mistaken for.
            if (got <= 0) return Json(Json::value_t::discarded);
            m_reader.append(QByteArray(buffer, qsizetype(got)));
        }
    }

private:
    int m_fd;
    // Keeps bytes left over from one receive() for the next.
    FrameReader m_reader;
};

// Started with another process's stderr, the broker died of SIGPIPE at the first line it logged
// once that pipe's reader had gone (the host restarted), and the next connect found no broker.
TEST_F(BrokerTest, KeepsAnsweringAfterTheReaderOfItsStderrHasGone) {
    int pipe[2];
    // The close-on-exec flag keeps the broker from inheriting both pipe ends as they are. With the
    // read end closed next, any write to the pipe fails.
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);
    // Its stderr is the pipe, and it starts with SIGPIPE's default action whatever this test ignores.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made as stderr does not carry the close-on-exec flag, so this is the one end
    // the broker keeps.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The signal set above has no effect without this flag. An ignored SIGPIPE would otherwise be
    // inherited, and the broker would survive without doing anything for it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char program[] = QM_NETEXTD;
    char* arguments[] = {program, nullptr};
    pid_t broker = 0;
    // Passing on the environment makes this broker use the fixture's socket and folders, so
    // brokerPid() and the clients find it.
    const int spawned = posix_spawn(&broker, program, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe[1]);
    ASSERT_EQ(spawned, 0);

    // Each visit ends with the broker logging that the client left.
    ASSERT_TRUE(QTest::qWaitFor([] { return brokerPid() != 0; }, 5000));
    // One visit would not do: the line is logged after the client has gone, so a broker that died
    // of it would be missed by the next visit.
    for (int visit = 0; visit < 3; ++visit) {
        RawClient client;
        ASSERT_TRUE(client.isConnected()) << "visit " << visit;
        client.send({{"v", 1}, {"type", "hello"}, {"id", 1}, {"bundleId", kHostId.toStdString()}});
        const Json answer = client.receive();
        EXPECT_TRUE(answer.is_object() && answer.value("type", std::string()) == "reply") << "visit " << visit;
    }
    int status = 0;
    // WNOHANG returns at once: 0 while the broker still runs, otherwise its process id, with the
    // reason in status.
    const pid_t ended = ::waitpid(broker, &status, WNOHANG);
    EXPECT_EQ(ended, 0) << "the broker ended" << (WIFSIGNALED(status) ? ", by signal " + std::to_string(WTERMSIG(status)) : "");
    // The broker is a child of this process, so it has to be waited for after the kill or it would
    // stay behind as a zombie. If it had ended already, the call above has collected it.
    if (ended == 0) {
        ::kill(broker, SIGTERM);
        ::waitpid(broker, &status, 0);
    }
}

struct WrongKindCase {
    const char* name;
    // Whether the client introduces itself with a hello first. The control messages in the table
    // are sent without one.
    bool greet;
    // A JSON object without version and id, which the test adds before sending.
    const char* message;
};

// BrokerTest already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class BrokerWrongKindTest : public BrokerTest, public testing::WithParamInterface<WrongKindCase> {};

// Well-formed messages with a value of the wrong kind once ended the daemon with a type error.
TEST_P(BrokerWrongKindTest, DropsOnlyThatClient) {
    auto manager = saveConfiguration(*m_client);
    RawClient rogue;
    ASSERT_TRUE(rogue.isConnected());
    if (GetParam().greet) {
        rogue.send({{"v", 1}, {"type", "hello"}, {"id", 1}, {"bundleId", kHostId.toStdString()}});
        ASSERT_EQ(rogue.receive()["type"], "reply");
    }
    Json message = Json::parse(GetParam().message);
    message["v"] = 1;
    // The hello used id 1, so this request takes the next one.
    message["id"] = 2;
    rogue.send(message);
    // An error reply would still be a message. A discarded value shows that the connection was
    // closed.
    EXPECT_TRUE(rogue.receive().is_discarded()) << "the client was not dropped";
    ASSERT_EQ(loadAll(*m_client).size(), 1) << "the broker did not go on";
    // One of the cases tries to save the number 5 as the server address, so the stored text must
    // be unchanged.
    EXPECT_EQ(loadAll(*m_client)[0]->protocolConfiguration()->serverAddress, QStringLiteral("Quillmoor"));
}

INSTANTIATE_TEST_SUITE_P(Messages, BrokerWrongKindTest,
    testing::Values(WrongKindCase{"auto_approve_text", false, R"({"type":"ctl.autoApprove","enabled":"yes"})"},
                    WrongKindCase{"fail_text_code", false, R"({"type":"ctl.fail","identifier":"x","code":"3"})"},
                    WrongKindCase{"save_without_configuration", true, R"({"type":"save"})"},
                    WrongKindCase{"save_numeric_server", true,
                                  R"({"type":"save","configuration":{"enabled":true,"protocol":{"providerBundleIdentifier":"com.example.host.packetry","serverAddress":5}}})"},
                    WrongKindCase{"replacement_text_request", true, R"({"type":"replacementAction","requestId":"7","replace":true})"},
                    WrongKindCase{"provider_message_number", true, R"({"type":"providerMessage","configId":"c","data":12})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored configuration an app cannot read once made every host that loaded it abort.
TEST_F(BrokerTest, SkipsMalformedStoredStateAndKeepsTheRest) {
    auto manager = saveConfiguration(*m_client);
    // The broker must be gone before the file is edited, because the state is read by the new one
    // that loadAll starts below.
    killBroker(SIGTERM);
    const QString path = m_dir.filePath(QStringLiteral("state/configurations.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Json stored = Json::parse(file.readAll().toStdString());
    file.close();
    // A copy of the good entry with an identifier of its own, so that it stands apart from the
    // original and its numeric server address is what makes it unreadable.
    Json broken = stored[0];
    broken["configuration"]["id"] = "other";
    broken["configuration"]["protocol"]["serverAddress"] = 5;
    stored.push_back(broken);
    // The third entry has a configuration with nothing in it, not even an identifier.
    stored.push_back({{"uid", "me"}, {"bundleId", kHostId.toStdString()}, {"configuration", Json::object()}});
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(stored.dump()));
    file.close();

    QFile activations(m_dir.filePath(QStringLiteral("state/activations.json")));
    ASSERT_TRUE(activations.open(QIODevice::WriteOnly));
    // The first activation has a number where a text belongs and must be skipped; the second is
    // well formed.
    activations.write(R"({"a.b":{"shortVersion":1,"bundleVersion":"1"},"c.d":{"shortVersion":"1.0","bundleVersion":"2"}})");
    activations.close();

    const auto loaded = loadAll(*m_client);
    // Three entries were stored, and the two broken ones are left out without taking the good one
    // with them.
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0]->identifier(), manager->identifier());
    // The whole object is compared, so "a.b" would fail the test if it were still listed. The
    // extra parentheses keep the commas from splitting the macro's arguments.
    EXPECT_EQ(ctl({QStringLiteral("describe")})["activations"], (Json{{"c.d", {{"shortVersion", "1.0"}, {"bundleVersion", "2"}}}}));
}

// Turns each callback into a line of text, so a test can check the order, the number and the
// details of the calls by comparing strings. It agrees to every replacement.
class RecordingDelegate : public SystemExtensionRequestDelegate {
public:
    ReplacementAction actionForReplacingExtension(SystemExtensionRequest&, const SystemExtensionProperties& existing,
                                                  const SystemExtensionProperties& replacement) override {
        events.append(QStringLiteral("replace %1->%2").arg(existing.bundleVersion, replacement.bundleVersion));
        return ReplacementAction::Replace;
    }
    void requestNeedsUserApproval(SystemExtensionRequest&) override { events.append(QStringLiteral("approval")); }
    void requestDidFinishWithResult(SystemExtensionRequest&, int result) override { events.append(QStringLiteral("finished %1").arg(result)); }
    void requestDidFailWithError(SystemExtensionRequest&, const NetextError& error) override {
        events.append(QStringLiteral("failed %1 %2").arg(error.code).arg(error.description));
    }
    QStringList events;
};

// Takes one extension through its outcomes in turn, with the delegate's list growing all the way.
// The numbers count events since the start of the test: 1 approval, 2 finished, 3 finished again,
// 4 and 5 replaced and finished, 6 approval, 7 failed, 8 approval, 9 deferred, 10 missing. A step
// added in between shifts all the counts after it.
TEST_F(BrokerTest, ActivationOutcomes) {
    const QString bundle = m_dir.filePath(QStringLiteral("Host.app"));
    const QString extension = bundle + QStringLiteral("/Contents/Library/SystemExtensions/") + kProviderId + QStringLiteral(".systemextension");
    // Writes the extension's info file with the given build number, replacing the earlier one: "2"
    // gives "CFBundleVersion":"2".
    const auto writeInfo = [&](const char* build) {
        QDir().mkpath(extension + QStringLiteral("/Contents"));
        QFile info(extension + QStringLiteral("/Contents/Info.json"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write(QByteArray(R"({"CFBundleShortVersionString":"1.0","CFBundleVersion":")") + build + "\"}");
    };
    writeInfo("1");
    qputenv("QM_MAIN_BUNDLE", bundle.toUtf8());
    SystemExtensionManager manager(*m_client);
    RecordingDelegate delegate;
    // The second argument is the total number of events expected after this step, not the number
    // the step adds. The request is returned so that the caller can hold it while an answer is
    // outstanding.
    const auto submit = [&](const QString& identifier, int events) {
        auto request = SystemExtensionRequest::activationRequest(identifier);
        request->setDelegate(&delegate);
        manager.submitRequest(request);
        EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.events.size() >= events; }, 5000)) << delegate.events.join(QLatin1Char('|')).toStdString();
        return request;
    };

    auto pending = submit(kProviderId, 1);
    EXPECT_EQ(delegate.events, QStringList{QStringLiteral("approval")});
    ctl({QStringLiteral("approve"), kProviderId});
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.size() == 2; }, 5000));
    EXPECT_EQ(delegate.events.last(), QStringLiteral("finished 0"));

    submit(kProviderId, 3);  // already allowed: no approval again
    EXPECT_EQ(delegate.events.last(), QStringLiteral("finished 0"));

    writeInfo("2");  // a newer build replaces the installed one
    submit(kProviderId, 5);
    // The first three events belong to the earlier steps. The changed build leads to a question
    // about replacing but not to a new approval.
    EXPECT_EQ(delegate.events.mid(3), (QStringList{QStringLiteral("replace 1->2"), QStringLiteral("finished 0")}));

    ctl({QStringLiteral("reset"), kProviderId});
    // The reset took back the approval, so event 6 is a new request for it and the answer can be
    // chosen by the next command.
    pending = submit(kProviderId, 6);
    ctl({QStringLiteral("fail"), kProviderId, QStringLiteral("3"), QStringLiteral("not in Applications")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.size() == 7; }, 5000));
    // The code and the text given to the control tool arrive at the delegate unchanged.
    EXPECT_EQ(delegate.events.last(), QStringLiteral("failed 3 not in Applications"));

    pending = submit(kProviderId, 8);
    ctl({QStringLiteral("defer"), kProviderId});
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.events.size() == 9; }, 5000));
    // Deferring also counts as finishing, but with the result 1 where an approval gives 0.
    EXPECT_EQ(delegate.events.last(), QStringLiteral("finished 1"));

    // The bundle holds no extension of this name, so the request fails without asking for
    // approval. The wording is left open and just the code is compared.
    submit(QStringLiteral("com.example.missing"), 10);
    EXPECT_TRUE(delegate.events.last().startsWith(QStringLiteral("failed 4 ")));
    qunsetenv("QM_MAIN_BUNDLE");
}

}  // namespace
