#include "app/connection/config_helper.h"
#include "common/log.h"
#include "fake_host.h"
#include "rule_set_fixture.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace qm {
namespace {

QString encode(const char* json) {
    return QString::fromLatin1(QByteArray(json).toBase64());
}

QByteArray decode(const QString& config) {
    return QByteArray::fromBase64(config.toLatin1());
}

// Numbers that print back exactly as written, so a kind change or reordering shows as a diff.
constexpr const char* kOutbounds =
    R"({"log":{"level":"warn"},"outbounds":[{"tag":"Proxy","type":"urltest","interval":2.5},)"
    R"({"type":"selector","tag":"Proxy","outbounds":["a","b"],"weight":1.0},{"tag":"a","server_port":443}],"ttl":-300})";

struct StepCase {
    const char* name;
    std::function<QString(const QString&)> step;
    const char* input;  // JSON, or a text that is not an encoded configuration when `raw`
    const char* expected;  // nullptr: the input comes back unchanged
    bool raw = false;
};

const auto kZone = [](const QString& c) { return setSelectorDefault(c, QStringLiteral("JP")); };
const auto kAuto = [](const QString& c) { return setSelectorDefault(c, std::nullopt); };
const auto kEmptyZone = [](const QString& c) { return setSelectorDefault(c, QString()); };

const StepCase kSteps[] = {
    {"ZoneGoesToTheSelectorOnly", kZone, kOutbounds,
     R"({"log":{"level":"warn"},"outbounds":[{"tag":"Proxy","type":"urltest","interval":2.5},)"
     R"({"type":"selector","tag":"Proxy","outbounds":["a","b"],"weight":1.0,"default":"JP"},{"tag":"a","server_port":443}],"ttl":-300})"},
    {"NoZoneMeansAuto", kAuto, R"({"outbounds":[{"tag":"Proxy","type":"selector","default":"US"}]})",
     R"({"outbounds":[{"tag":"Proxy","type":"selector","default":"auto"}]})"},
    {"EmptyZoneMeansAuto", kEmptyZone, R"({"outbounds":[{"tag":"Proxy","type":"selector"}]})",
     R"({"outbounds":[{"tag":"Proxy","type":"selector","default":"auto"}]})"},
    {"NoOutboundsReencodedCompact", kZone, R"({ "dns" : { "servers" : [ 1, 2.0 ] } })", R"({"dns":{"servers":[1,2.0]}})"},
    {"OutboundsNotAList", kZone, R"({"outbounds":{"tag":"Proxy"}})", nullptr},
    {"OutboundNotAnObject", kZone, R"({"outbounds":["Proxy",{"tag":"Proxy","type":"selector"}]})", nullptr},
    {"TreeNotAnObject", kZone, R"([1,2])", nullptr},
    {"NotBase64", kZone, "not base64", nullptr, true},
    {"NotJson", kZone, "e30=x", nullptr, true},
    {"CacheFileOff", withCacheFileDisabled,
     R"({"experimental":{"cache_file":{"enabled":true,"path":"cache.db"},"clash_api":{}},"n":7})",
     R"({"experimental":{"cache_file":{"enabled":false,"path":"cache.db"},"clash_api":{}},"n":7})"},
    {"CacheFileMissingChangesNothing", withCacheFileDisabled, R"({"experimental":{"clash_api":{"port":9090}}})",
     R"({"experimental":{"clash_api":{"port":9090}}})"},
    {"CacheFileNullChangesNothing", withCacheFileDisabled, R"({"experimental":{"cache_file":null}})",
     R"({"experimental":{"cache_file":null}})"},
    {"ExperimentalNotAnObject", withCacheFileDisabled, R"({"experimental":"on"})", nullptr},
    {"CacheFileNotAnObject", withCacheFileDisabled, R"({"experimental":{"cache_file":true}})", nullptr},
};

class ConfigStep : public testing::TestWithParam<StepCase> {};

TEST_P(ConfigStep, RewritesOrAnswersItsInput) {
    const StepCase& c = GetParam();
    const QString input = c.raw ? QString::fromLatin1(c.input) : encode(c.input);
    const QString output = c.step(input);
    if (!c.expected) {
        EXPECT_EQ(output, input);
    } else {
        EXPECT_EQ(decode(output), QByteArray(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConfigStep, testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CollectRuleSetUrls, LaterEntryReplacesAnEarlierOneInItsPlace) {
    const auto tree = *parseJson(R"({"route":{"rule_set":[
        {"type":"remote","url":"https://r.example/a/geoip-cn.srs"},
        {"type":"local","path":"x"},
        "not an entry",
        {"type":"remote","url":"https://r.example/site/geosite-cn.srs?v=2"},
        {"type":"remote","url":"https://mirror.example/geoip-cn.srs"},
        {"type":"remote","url":"https://r.example/list.json"}]}})");
    const RuleSetUrls expected{{QStringLiteral("geoip-cn.srs"), QStringLiteral("https://mirror.example/geoip-cn.srs")},
                               {QStringLiteral("geosite-cn.srs"), QStringLiteral("https://r.example/site/geosite-cn.srs?v=2")}};
    EXPECT_EQ(collectRuleSetUrls(tree), expected);
}

class LocalizeRuleSets : public test::RuleSetFixture {
protected:
    ConfigHelper configHelper{*helper, store.get(), {}};
};

TEST_F(LocalizeRuleSets, PresentFilesBecomeLocalOthersStayRemote) {
    addAsset(QStringLiteral("geosite-cn.srs"), "SRS\x01site");
    const QString config = encode(
        R"({"route":{"rules":[{"rule_set":"geosite-cn","outbound":"direct-out"}],"rule_set":[)"
        R"({"tag":"geosite-cn","type":"remote","format":"binary","url":"https://r.example/geosite-cn.srs","download_detour":"Proxy","update_interval":"1d"},)"
        R"({"tag":"geoip-cn","type":"remote","format":"binary","url":"https://r.example/geoip-cn.srs"}]},"ttl":1.5})");

    const QString prepared = QCoro::waitFor(configHelper.localizeRuleSets(config));

    EXPECT_EQ(decode(prepared),
              QByteArray(R"({"route":{"rules":[{"rule_set":"geosite-cn","outbound":"direct-out"}],"rule_set":[)"
                         R"({"tag":"geosite-cn","type":"local","format":"binary","path":"rules/geosite-cn.srs"},)"
                         R"({"tag":"geoip-cn","type":"remote","format":"binary","url":"https://r.example/geoip-cn.srs"}]},"ttl":1.5})"));
    EXPECT_EQ(test::readFile(rulePath(QStringLiteral("geosite-cn.srs"))), QByteArray("SRS\x01site"));
    EXPECT_EQ(configHelper.ruleSetUrls().size(), 2);
    test::settle();
    EXPECT_EQ(store->getString(RuleSetHelper::kUrlsKey),
              QStringLiteral(R"({"geosite-cn.srs":"https://r.example/geosite-cn.srs","geoip-cn.srs":"https://r.example/geoip-cn.srs"})"));
}

TEST_F(LocalizeRuleSets, NoFileNamesKeepTheSavedAddresses) {
    (void)QCoro::waitFor(store->setString(RuleSetHelper::kUrlsKey, QStringLiteral(R"({"a.srs":"https://x/a.srs"})")));
    const QString config = encode(R"({"route":{"rule_set":[{"type":"remote","url":"https://r.example/rules.json"}]}})");
    QCoro::waitFor(configHelper.localizeRuleSets(config));
    test::settle();
    EXPECT_TRUE(configHelper.ruleSetUrls().isEmpty());
    EXPECT_EQ(store->getString(RuleSetHelper::kUrlsKey), QStringLiteral(R"({"a.srs":"https://x/a.srs"})"));
}

TEST_F(LocalizeRuleSets, MalformedInputComesBackAndIsLogged) {
    log::Capture capture;
    EXPECT_EQ(QCoro::waitFor(configHelper.localizeRuleSets(QStringLiteral("%%%"))), QStringLiteral("%%%"));
    ASSERT_EQ(capture.lines().size(), 1);
    EXPECT_TRUE(capture.lines().front().startsWith(QStringLiteral("ConfigHelper: local rule-set rewrite skipped: ")));
}

TEST_F(LocalizeRuleSets, PrepareRunsSelectorReorderAndLocalisationInOrder) {
    QStringList seen;
    ConfigHelper withReorder(*helper, store.get(), [&seen](QString config, std::optional<QString> zone) -> QCoro::Task<QString> {
        seen << QString::fromUtf8(decode(config)) << zone.value_or(QStringLiteral("<none>"));
        co_return encode(R"({"outbounds":[{"tag":"Proxy","type":"selector","default":"auto"},{"tag":"n2"}]})");
    });
    const QString prepared = QCoro::waitFor(withReorder.prepareForConnect(encode(R"({"outbounds":[{"tag":"Proxy","type":"selector"}]})"), std::nullopt));
    EXPECT_EQ(seen, (QStringList{QStringLiteral(R"({"outbounds":[{"tag":"Proxy","type":"selector","default":"auto"}]})"), QStringLiteral("<none>")}));
    EXPECT_EQ(decode(prepared), QByteArray(R"({"outbounds":[{"tag":"Proxy","type":"selector","default":"auto"},{"tag":"n2"}]})"));
}

}  // namespace
}  // namespace qm
