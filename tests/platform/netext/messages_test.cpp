/*
 * Checks how messages and stored files are decoded, and how a channel behaves when its peer stops
 * reading. Malformed messages sit in one table beside the decoder each is meant for, and a single
 * parameterized test runs them all. The remaining tests read good messages, load files in which
 * some entries are bad, and fill a socket until the channel closes itself.
 */
#include "platform/netext/activation_registry.h"
#include "platform/netext/channel.h"
#include "platform/netext/configuration_store.h"
#include "platform/netext/messages.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace qm::netext;
using Json = nlohmann::ordered_json;

namespace {

// Each message is well formed JSON of the right type; one value has the wrong kind or range.
struct DecodeCase {
    const char* name;
    // Returns true when the decoder accepted the message. The std::function lets request types and
    // the free read functions share one table.
    std::function<bool(const Json&)> decodes;
    const char* message;
};

// Only whether read gave a value matters here; the filled request is thrown away. Request must be
// default constructible.
template <typename Request>
bool decodesAs(const Json& message) {
    Request request;
    return messages::read(message, request).has_value();
}

// The huge numbers would look valid if they were cut to 32 bits: 4294967299 is 2^32 + 3 and would
// become 3, and 4294967297 would become 1. The decoders have to check the range before narrowing.
const DecodeCase kMalformed[] = {
    {"auto_approve_text", decodesAs<messages::AutoApprove>, R"({"enabled":"yes"})"},
    {"fail_text_code", decodesAs<messages::FailActivation>, R"({"identifier":"x","code":"3"})"},
    {"fail_huge_code", decodesAs<messages::FailActivation>, R"({"identifier":"x","code":4294967299})"},
    {"save_without_configuration", decodesAs<messages::Save>, R"({})"},
    {"save_numeric_server", decodesAs<messages::Save>,
     R"({"configuration":{"protocol":{"providerBundleIdentifier":"a.b","serverAddress":5}}})"},
    {"save_text_enabled", decodesAs<messages::Save>, R"({"configuration":{"enabled":"true","protocol":{}}})"},
    {"replacement_text_id", decodesAs<messages::ReplacementAction>, R"({"requestId":"7","replace":true})"},
    {"provider_message_number", decodesAs<messages::ProviderMessage>, R"({"configId":"c","data":12})"},
    {"hello_without_bundle", decodesAs<messages::Hello>, R"({"bundleId":""})"},
    {"start_list_options", decodesAs<messages::Start>, R"({"configId":"c","options":[1]})"},
    {"start_tunnel_text_protocol", decodesAs<messages::StartTunnel>, R"({"protocol":"x"})"},
    {"stop_tunnel_text_reason", decodesAs<messages::StopTunnel>, R"({"reason":"1"})"},
    {"settings_not_an_object", decodesAs<messages::SetTunnelNetworkSettings>, R"({"settings":3})"},
    {"reply_text_id", [](const Json& m) { return messages::readReply(m).has_value(); }, R"({"id":"1","result":{}})"},
    {"reply_bad_error", [](const Json& m) { return messages::readReply(m).has_value(); }, R"({"id":1,"error":{"code":1}})"},
    {"status_out_of_range", [](const Json& m) { return messages::readStatusEvent(m).has_value(); },
     R"({"configId":"c","status":4294967297})"},
    {"status_text", [](const Json& m) { return messages::readStatusEvent(m).has_value(); }, R"({"configId":"c","status":"3"})"},
    {"statuses_not_a_list", [](const Json& m) { return messages::readStatuses(m).has_value(); }, R"({"statuses":{}})"},
    {"activation_text_result", [](const Json& m) { return messages::readActivationEvent(m).has_value(); },
     R"({"requestId":1,"event":"finished","result":"0"})"},
    {"activation_numeric_version", [](const Json& m) { return messages::readActivationEvent(m).has_value(); },
     R"({"requestId":1,"event":"replace","existing":{"bundleVersion":2}})"},
};

class MalformedMessageTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(MalformedMessageTest, IsAnErrorValue) {
    EXPECT_FALSE(GetParam().decodes(Json::parse(GetParam().message)));
}

INSTANTIATE_TEST_SUITE_P(Messages, MalformedMessageTest, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessagesTest, ReadsWellFormedMessages) {
    messages::Save save;
    ASSERT_TRUE(messages::read(Json::parse(R"({"configuration":{"enabled":true,"status":3,"protocol":{
        "providerBundleIdentifier":"a.b","serverAddress":"Quillmoor","providerConfiguration":{"config":"{}"}}}})"),
                               save));
    EXPECT_FALSE(save.configuration.contains("status")) << "the status is the broker's to say";
    // The configuration that read produced must also pass validation, where nullopt means no
    // objection.
    EXPECT_EQ(validateConfiguration(save.configuration), std::nullopt);

    const auto event = messages::readActivationEvent(Json::parse(
        R"({"requestId":4,"event":"replace","existing":{"shortVersion":"1.0","bundleVersion":"1"},"replacement":{"shortVersion":"1.0","bundleVersion":"2"}})"));
    // The event is dereferenced below, so a failed read has to end the test here.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->existing.bundleVersion, QStringLiteral("1"));
    EXPECT_EQ(event->replacement.bundleVersion, QStringLiteral("2"));

    const auto statuses = messages::readStatuses(Json::parse(R"({"statuses":[{"configId":"c","status":3}]})"));
    ASSERT_TRUE(statuses);
    ASSERT_EQ(statuses->size(), 1);
    EXPECT_EQ(statuses->front().status, 3);
}

TEST(StoredStateTest, KeepsTheEntriesThatReadAndRefusesFilesOfTheWrongShape) {
    // Only c1 survives. The second entry has no id, the third has a negative uid, the fourth has a
    // provider identifier with a path in it, and the last is not an object. One bad entry must not
    // cost the user the good ones.
    const auto records = readStoredConfigurations(R"([
        {"uid": 1000, "bundleId": "a.host", "configuration": {"id": "c1", "enabled": true,
            "protocol": {"providerBundleIdentifier": "a.b", "serverAddress": "Q"}}},
        {"uid": 1000, "bundleId": "a.host", "configuration": {"enabled": true,
            "protocol": {"providerBundleIdentifier": "a.b", "serverAddress": "Q"}}},
        {"uid": -1, "bundleId": "a.host", "configuration": {"id": "c2", "enabled": true,
            "protocol": {"providerBundleIdentifier": "a.b", "serverAddress": "Q"}}},
        {"uid": 1000, "bundleId": "a.host", "configuration": {"id": "c3", "enabled": true,
            "protocol": {"providerBundleIdentifier": "../a.b", "serverAddress": "Q"}}},
        7])");
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ(records->front().id(), QStringLiteral("c1"));

    // The same rule for activations: a.b has a number where text is needed and e.f is not an
    // object, so c.d alone remains.
    const auto installed = readActivations(
        R"({"a.b": {"shortVersion": 1, "bundleVersion": "1"}, "c.d": {"shortVersion": "1.0", "bundleVersion": "2"}, "e.f": 3})");
    ASSERT_TRUE(installed);
    EXPECT_EQ(*installed, (QMap<QString, ActivationRegistry::Installed>{{QStringLiteral("c.d"), {QStringLiteral("1.0"), QStringLiteral("2")}}}));

    // Here the file as a whole is unusable: empty, cut short, or not a list at the top. The result
    // must be no value, which a caller can tell from an empty list.
    for (const char* file : {"", "[1,", R"({"c1": {}})", "7"}) EXPECT_FALSE(readStoredConfigurations(file)) << file;
    // Activations are stored as an object keyed by identifier, so for them a list is the wrong
    // shape.
    for (const char* file : {"", "{\"a\":", R"([{"shortVersion": "1"}])"}) EXPECT_FALSE(readActivations(file)) << file;
}

TEST(ChannelTest, APeerThatDoesNotReadIsDroppedOnceItsQueueIsFull) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The channel gets one end. Nothing ever reads from pair[1], so what the kernel does not
    // buffer has to queue up in the channel.
    Channel channel(pair[0]);
    QString closedBecause;
    channel.onClosed = [&](const QString& reason) { closedBecause = reason; };
    const Json big{{"type", "reply"}, {"id", 1}, {"result", {{"data", std::string(1024 * 1024, 'x')}}}};
    // The limit of 100 ends the loop if the channel never refuses a message.
    int sent = 0;
    while (channel.send(big) && sent < 100) ++sent;
    EXPECT_FALSE(channel.isOpen());
    EXPECT_LT(sent, 100);
    // The channel may not give up early. The refused message can be the one that would have
    // crossed the cap, hence the allowance of one message of 1 MiB; bytes already taken by the
    // socket buffer only raise the count.
    EXPECT_GE(qint64(sent) * 1024 * 1024, Channel::kMaxQueuedBytes - 1024 * 1024);
    EXPECT_FALSE(closedBecause.isEmpty());
    ::close(pair[1]);
}

}  // namespace
