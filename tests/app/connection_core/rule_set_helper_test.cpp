/*
 * Checks how rule-set files get their names, are seeded from assets, are refreshed over HTTPS and
 * replace remote entries in a configuration. The table tests cover the pure functions for names,
 * saved addresses, file headers and entity tags. The file tests work on the fixture's folders. The
 * refresh tests run the helper against a fake TLS service and compare three things: the file on
 * disk, the entity tag and time in the store, and the requests the service saw. A refresh answers
 * with the number of files it replaced, and the stored time holds back the next one for a day.
 */
#include "app/connection/rule_set_helper.h"
#include "app/service/pooled_http_client.h"
#include "common/log.h"
#include "fake_host.h"
#include "rule_set_fixture.h"
#include "tests/fakes/service/fake_service_fixture.h"
#include "tests/fakes/service/test_ca.h"

#include <QCoroTask>
#include <QSslConfiguration>
#include <QTest>
#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace std::chrono_literals;

struct NameCase {
    const char* name;
    const char* url;
    // Empty when the address yields no name that may be used as a file name.
    std::optional<QString> expected;
};

// The name is judged after percent-decoding. "x%2F..%2Fevil.srs" is one segment as written, but
// decodes to "x/../evil.srs" and would lead out of the rule directory. A decoded space is allowed,
// while separators, control characters and ".." are refused, even the harmless-looking "a..srs".
// The extension must be lower case.
const NameCase kNames[] = {
    {"LastSegment", "https://r.example/rules/geoip-cn.srs", QStringLiteral("geoip-cn.srs")},
    {"QueryIsNotPartOfIt", "https://r.example/geosite-cn.srs?ref=main#x", QStringLiteral("geosite-cn.srs")},
    {"PercentDecoded", "https://r.example/geo%20site.srs", QStringLiteral("geo site.srs")},
    {"RelativeAddress", "rules/geoip-cn.srs", QStringLiteral("geoip-cn.srs")},
    {"TrailingSlash", "https://r.example/rules/", std::nullopt},
    {"NoPath", "https://r.example", std::nullopt},
    {"UpperCaseExtension", "https://r.example/geoip-cn.SRS", std::nullopt},
    {"OtherExtension", "https://r.example/geoip-cn.json", std::nullopt},
    {"EncodedSlash", "https://r.example/x%2F..%2Fevil.srs", std::nullopt},
    {"EncodedBackslash", "https://r.example/..%5Cevil.srs", std::nullopt},
    {"DotDot", "https://r.example/a..srs", std::nullopt},
    {"EncodedNul", "https://r.example/evil%00.srs", std::nullopt},
    {"EncodedLineBreak", "https://r.example/evil%0A.srs", std::nullopt},
    {"EncodedDelete", "https://r.example/evil%7F.srs", std::nullopt},
    {"Empty", "", std::nullopt},
};

class RuleSetFileName : public testing::TestWithParam<NameCase> {};

TEST_P(RuleSetFileName, IsTheSafeLastSegment) {
    const NameCase& c = GetParam();
    EXPECT_EQ(ruleSetFileName(Json{{"type", "remote"}, {"url", c.url}}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RuleSetFileName, testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RuleSetFileName, UrlThatIsNotTextHasNoName) {
    // A url of the wrong type, or a rule set that is not an object, must give no name rather than
    // throw.
    EXPECT_EQ(ruleSetFileName(Json{{"url", 5}}), std::nullopt);
    EXPECT_EQ(ruleSetFileName(Json::array()), std::nullopt);
}

TEST(RuleSetAnswers, SavedAddressesKeepTextPairsInOrder) {
    // The empty name, the number 7 and the empty address are skipped. b.srs stays ahead of a.srs,
    // so the order is that of the text and not alphabetical.
    EXPECT_EQ(readRuleSetUrls(R"({"b.srs": "https://r.example/b", "": "x", "n.srs": 7, "a.srs": "https://r.example/a", "c.srs": ""})"),
              (RuleSetUrls{{QStringLiteral("b.srs"), QStringLiteral("https://r.example/b")},
                           {QStringLiteral("a.srs"), QStringLiteral("https://r.example/a")}}));
    // Text that is empty, malformed or not an object at its top counts as no addresses.
    for (const char* stored : {"", "not json", R"(["a.srs"])", R"("a.srs")"}) EXPECT_TRUE(readRuleSetUrls(stored).isEmpty()) << stored;
}

TEST(RuleSetAnswers, BodyAndEntityTags) {
    EXPECT_TRUE(startsAsRuleSet("SRS\x01"));
    // Three bytes are too few: a fourth must follow the letters.
    EXPECT_FALSE(startsAsRuleSet("SRS"));
    EXPECT_FALSE(startsAsRuleSet("<html>"));
    EXPECT_FALSE(holdsSeveralEtags(R"("v1")"));
    // The comma stands inside the quotes and belongs to the one tag, so counting commas would give
    // the wrong answer. In the last case below, one comma is inside a tag and the other separates
    // two.
    EXPECT_FALSE(holdsSeveralEtags(R"(W/"a,b")"));
    EXPECT_TRUE(holdsSeveralEtags(R"("v1", "v2")"));
    EXPECT_TRUE(holdsSeveralEtags(R"("a,b","c")"));
}

class RuleSetFiles : public test::RuleSetFixture {};

TEST_F(RuleSetFiles, BinaryRuleSetNeedsFourBytesStartingSrs) {
    const std::pair<QByteArray, bool> cases[] = {{"SRS\x01", true}, {"SRS", false}, {"SRX\x01", false}, {"", false}};
    for (const auto& [bytes, expected] : cases) {
        test::writeFile(rulePath(QStringLiteral("x.srs")), bytes);
        EXPECT_EQ(isBinaryRuleSet(rulePath(QStringLiteral("x.srs"))), expected) << bytes.toStdString();
    }
    EXPECT_FALSE(isBinaryRuleSet(rulePath(QStringLiteral("missing.srs"))));
}

// short.srs has just three bytes and is replaced. good.srs carries a different fourth byte from
// its asset, so an overwrite would show. empty.srs has an asset that is no rule set itself and
// must not be copied, and missing.srs has no asset at all, which must not stop the names after it.
TEST_F(RuleSetFiles, SeedingReplacesOnlyWhatIsNotARuleSet) {
    addAsset(QStringLiteral("short.srs"), "SRS\x01from-asset");
    addAsset(QStringLiteral("good.srs"), "SRS\x01from-asset");
    addAsset(QStringLiteral("empty.srs"), "");
    test::writeFile(rulePath(QStringLiteral("short.srs")), "SRS");
    test::writeFile(rulePath(QStringLiteral("good.srs")), "SRS\x02downloaded");

    QCoro::waitFor(helper->ensureSeeded(ruleDir, {QStringLiteral("missing.srs"), QStringLiteral("short.srs"),
                                                  QStringLiteral("good.srs"), QStringLiteral("empty.srs")}));

    EXPECT_EQ(test::readFile(rulePath(QStringLiteral("short.srs"))), QByteArray("SRS\x01from-asset"));
    EXPECT_EQ(test::readFile(rulePath(QStringLiteral("good.srs"))), QByteArray("SRS\x02downloaded"));
    EXPECT_FALSE(QFile::exists(rulePath(QStringLiteral("empty.srs"))));
    EXPECT_FALSE(QFile::exists(rulePath(QStringLiteral("missing.srs"))));
    // The copy goes through a ".seed" file, which must not be left behind.
    EXPECT_FALSE(QFile::exists(rulePath(QStringLiteral("short.srs.seed"))));
}

TEST_F(RuleSetFiles, ShippedAssetsAreRuleSets) {
    // The test needs QM_SOURCE_DIR to name the source tree; without it the path starts at the root
    // and the files are not found.
    const QString shipped = qEnvironmentVariable("QM_SOURCE_DIR") + QStringLiteral("/assets/rules/");
    for (const char* name : {"geosite-cn.srs", "geoip-cn.srs", "geosite-private.srs"}) {
        EXPECT_TRUE(isBinaryRuleSet(shipped + QLatin1String(name))) << name;
    }
}

// Downloads go to the fake service over real TLS; time is virtual.
class RuleSetRefresh : public test::RuleSetFixture {
protected:
    // Runs once before the tests of this class and changes the default TLS configuration of the
    // whole process, so that connections made later accept the fake service's certificate.
    static void SetUpTestSuite() {
        auto config = QSslConfiguration::defaultConfiguration();
        test::trustTestCa(config);
        QSslConfiguration::setDefaultConfiguration(config);
    }
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override {
        // Run after each test here, so a request the service had no answer for fails the test that
        // sent it.
        test::expectOnlyKnownRequests(service);
        Clock::setInstance(nullptr);
    }

    QString url(const QString& path) const { return QStringLiteral("https://") + service.address() + path; }
    RuleSetUrls site() const { return {{QStringLiteral("geosite-cn.srs"), url(QStringLiteral("/rules/geosite-cn.srs"))}}; }
    // Gives the number of files replaced. Zero can mean too early, unchanged or refused, so tests
    // also look at the requests or the store.
    int refresh(RuleSetUrls urls) { return QCoro::waitFor(helper->refreshRuleSetsOnce(std::move(urls))); }
    std::optional<QString> etag() const { return store->getString(RuleSetHelper::kEtagKeyPrefix + QStringLiteral("geosite-cn.srs")); }

    static test::Answer ruleSet(QByteArray body, QByteArray etag) {
        test::Answer answer{.status = 200, .body = std::move(body)};
        answer.headers = {{"Content-Type", "application/octet-stream"}};
        // An empty tag sends no ETag header at all, which is not the same as sending an empty one.
        if (!etag.isEmpty()) answer.headers.append({"ETag", etag});
        return answer;
    }

    VirtualClock clock;
    test::FakeService service;
    const test::Route route{"GET", QStringLiteral("/rules/geosite-cn.srs")};
};

// The day is counted from the stored time: at 23 hours no request goes out, and at exactly 24
// hours the second one does.
TEST_F(RuleSetRefresh, DownloadKeepsTheEtagAndWaitsADay) {
    service.on(route, ruleSet("SRS\x01v1", "\"v1\""));
    EXPECT_EQ(refresh(site()), 1);
    EXPECT_EQ(test::readFile(rulePath(QStringLiteral("geosite-cn.srs"))), QByteArray("SRS\x01v1"));
    // The download is written under a ".new" name first, and that file must be gone once it has
    // taken the real name.
    EXPECT_FALSE(QFile::exists(rulePath(QStringLiteral("geosite-cn.srs.new"))));
    EXPECT_EQ(etag(), QStringLiteral("\"v1\""));
    EXPECT_EQ(store->getInt(RuleSetHelper::kLastRefreshKey), clock.nowUtcMs());

    clock.advance(23h);
    EXPECT_EQ(refresh(site()), 0);
    EXPECT_EQ(service.requests().size(), 1u);

    clock.advance(1h);
    // The 304 has no body. It counts as zero replaced files and must leave both the file and its
    // tag as they were.
    service.on(route, test::Answer{.status = 304});
    EXPECT_EQ(refresh(site()), 0);
    ASSERT_EQ(service.requests().size(), 2u);
    EXPECT_EQ(service.requests().back().header("if-none-match"), QByteArray("\"v1\""));
    EXPECT_EQ(test::readFile(rulePath(QStringLiteral("geosite-cn.srs"))), QByteArray("SRS\x01v1"));
    EXPECT_EQ(etag(), QStringLiteral("\"v1\""));
}

TEST_F(RuleSetRefresh, AnswerThatIsNotARuleSetIsNeverWritten) {
    test::writeFile(rulePath(QStringLiteral("geosite-cn.srs")), "SRS\x01old");
    service.on(route, ruleSet("<html>blocked</html>", "\"page\""));
    EXPECT_EQ(refresh(site()), 0);
    EXPECT_EQ(test::readFile(rulePath(QStringLiteral("geosite-cn.srs"))), QByteArray("SRS\x01old"));
    // Keeping the tag of the refused page would let the service answer 304 later, for content that
    // was never stored.
    EXPECT_EQ(etag(), std::nullopt);
    // The day's window starts even when nothing came.
    EXPECT_EQ(store->getInt(RuleSetHelper::kLastRefreshKey), clock.nowUtcMs());
}

TEST_F(RuleSetRefresh, AnswerWithoutEtagForgetsTheOldOne) {
    (void)QCoro::waitFor(store->setString(RuleSetHelper::kEtagKeyPrefix + QStringLiteral("geosite-cn.srs"), QStringLiteral("\"old\"")));
    // The new file comes without a tag. The old tag describes content that is no longer on disk,
    // and sending it again could get a 304 for the wrong file.
    service.on(route, ruleSet("SRS\x01v2", {}));
    EXPECT_EQ(refresh(site()), 1);
    EXPECT_EQ(etag(), std::nullopt);
}

TEST_F(RuleSetRefresh, LastRefreshInTheFutureDoesNotBlock) {
    (void)QCoro::waitFor(store->setInt(RuleSetHelper::kLastRefreshKey, clock.nowUtcMs() + 3'600'000));
    // The stored time is one hour ahead, so the elapsed time is -1 hour. Taken simply as less than
    // a day, it would block refreshes until a day after that future time.
    service.on(route, ruleSet("SRS\x01v1", "\"v1\""));
    EXPECT_EQ(refresh(site()), 1);
}

// Downloads once followed a redirect to any https host.
TEST_F(RuleSetRefresh, RedirectIsFollowedOnlyWithinItsOrigin) {
    // A second service has its own address and therefore another origin, though it offers a valid
    // rule set under the same path.
    test::FakeService elsewhere;
    elsewhere.on(route, ruleSet("SRS\x01elsewhere", "\"e\""));
    const test::Route moved{"GET", QStringLiteral("/moved/geosite-cn.srs")};
    service.on(moved, ruleSet("SRS\x01v1", "\"v1\""));
    service.on(route, test::Answer{.status = 302, .headers = {{"Location", url(moved.path).toUtf8()}}});
    EXPECT_EQ(refresh(site()), 1);
    EXPECT_EQ(test::readFile(rulePath(QStringLiteral("geosite-cn.srs"))), QByteArray("SRS\x01v1"));

    // Opens the daily gate again; otherwise the zero below would come from the gate and not from
    // the redirect.
    clock.advance(24h);
    const QString target = QStringLiteral("https://") + elsewhere.address() + route.path;
    service.on(route, test::Answer{.status = 302, .headers = {{"Location", target.toUtf8()}}});
    EXPECT_EQ(refresh(site()), 0);
    // The other origin must not even be asked; throwing its answer away afterwards would not be
    // enough.
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_EQ(test::readFile(rulePath(QStringLiteral("geosite-cn.srs"))), QByteArray("SRS\x01v1"));
    EXPECT_EQ(etag(), QStringLiteral("\"v1\""));
}

TEST_F(RuleSetRefresh, OnlySafeNamesOverHttpsAreFetched) {
    // Each entry has a single fault. The first has a good name but plain http, the second a
    // working https address but a name that leaves the rule directory.
    const RuleSetUrls urls{{QStringLiteral("plain.srs"), QStringLiteral("http://") + service.address() + QStringLiteral("/plain.srs")},
                           {QStringLiteral("../escape.srs"), url(QStringLiteral("/rules/geosite-cn.srs"))}};
    EXPECT_EQ(refresh(urls), 0);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(QFile::exists(ruleDir + QStringLiteral("/../escape.srs")));
}

TEST_F(RuleSetRefresh, FallsBackToTheSavedAddressesAndAnswersZeroWithoutAny) {
    EXPECT_EQ(refresh({}), 0);
    // No time is stored when there was nothing to fetch. The second refresh below depends on that,
    // since the clock does not move in between.
    EXPECT_EQ(store->getInt(RuleSetHelper::kLastRefreshKey), std::nullopt);

    (void)QCoro::waitFor(store->setString(RuleSetHelper::kUrlsKey,
                                          QStringLiteral(R"({"geosite-cn.srs":"%1","":"x","n.srs":7})").arg(url(QStringLiteral("/rules/geosite-cn.srs")))));
    service.on(route, ruleSet("SRS\x01v1", "\"v1\""));
    // One file from three saved entries: the empty name and the number are skipped without
    // spoiling the good one.
    EXPECT_EQ(refresh({}), 1);
}

// The tunnel provider was once handed the unguarded refresh: two could overlap, and with no
// saved addresses it still stamped the day's gate.
TEST_F(RuleSetRefresh, TheProvidersRefreshIsGuardedAndStampsOnlyWhenItFetches) {
    const auto refreshSaved = helper->savedRefresh();
    EXPECT_EQ(QCoro::waitFor(refreshSaved()), 0);
    // A stamp here would make the refreshes below wait a day and answer zero.
    EXPECT_EQ(store->getInt(RuleSetHelper::kLastRefreshKey), std::nullopt);

    (void)QCoro::waitFor(store->setString(RuleSetHelper::kUrlsKey,
                                          QStringLiteral(R"({"geosite-cn.srs":"%1"})").arg(url(QStringLiteral("/rules/geosite-cn.srs")))));
    // The delayed answer keeps the first refresh under way while the second one is asked for.
    service.on(route, ruleSet("SRS\x01v1", "\"v1\"").after(std::chrono::milliseconds(50)));
    auto first = refreshSaved();
    auto second = refreshSaved();
    // The second does not wait for the first; it answers zero at once.
    EXPECT_EQ(QCoro::waitFor(std::move(second)), 0) << "a second refresh ran beside the first";
    bool done = false;
    // Differs from every count a refresh can give, so a refresh that never finished is not
    // mistaken for one that replaced nothing.
    int replaced = -1;
    // The task and the references are parameters, not captures: the lambda object is gone after
    // this statement, while parameters live on in the suspended coroutine. The two locals it
    // writes to outlast the loop below.
    auto runner = [](QCoro::Task<int> task, int& out, bool& finished) -> QCoro::Task<> {
        out = co_await task;
        finished = true;
    }(std::move(first), replaced, done);
    // Real waiting lets the sockets work and advancing the clock lets virtual timers fire, so both
    // have to move. The loop gives up after 500 rounds, about 2.5 real seconds.
    for (int i = 0; i < 500 && !done; ++i) {
        QTest::qWait(5);
        clock.advance(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(service.requests().size(), 1u);
}

// geoip-cn.srs can be seeded from its asset, so its entry becomes local and loses the url and the
// download detour. geosite-cn.srs has neither file nor asset and stays remote, as a local entry
// would point at nothing. The entry that was already local is not touched.
TEST_F(RuleSetRefresh, RewriteUsesTheDirectoryOnceAndLeavesMissingFilesRemote) {
    addAsset(QStringLiteral("geoip-cn.srs"), "SRS\x01ip");
    auto tree = *parseJson(R"({"route":{"rule_set":[
        {"type":"remote","tag":"ip","url":"https://r.example/geoip-cn.srs","download_detour":"Proxy"},
        {"type":"remote","tag":"site","url":"https://r.example/geosite-cn.srs"},
        {"type":"local","tag":"own","path":"rules/own.srs"}]}})");
    QCoro::waitFor(helper->rewriteRuleSets(tree));
    // Compared as text, so the order of the entries and of their keys counts too.
    EXPECT_EQ(encodeJson(tree["route"]["rule_set"]),
              QByteArray(R"([{"type":"local","tag":"ip","path":"rules/geoip-cn.srs"},)"
                         R"({"type":"remote","tag":"site","url":"https://r.example/geosite-cn.srs"},)"
                         R"({"type":"local","tag":"own","path":"rules/own.srs"}])"));
    // The tree has two remote entries, yet the directory is asked for once per rewrite and not
    // once per entry.
    EXPECT_EQ(directoryQueries, 1);
}

}  // namespace
}  // namespace qm
