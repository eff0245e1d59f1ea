/*
 * Checks where a starting tunnel takes its configuration from, how bundled rule sets reach the
 * working folder and which rule set file names are accepted. The lookup is driven by a table of
 * option and protocol pairs, the seeding by a temporary folder that stands for both the bundle and
 * the container. Seeding finds its source through QM_MAIN_BUNDLE, so that variable has to be set
 * before each call.
 */
#include "macos/Packetry/system_extension_handoff.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qm::packetry;
using qm::netext::TunnelProviderProtocol;

// An empty argument gives a protocol that exists but carries no configuration, which is a
// different case from having no protocol.
std::optional<TunnelProviderProtocol> protocolWith(std::optional<QVariantMap> configuration) {
    return TunnelProviderProtocol{QStringLiteral("com.tarbeck.quillmoor.direct.packetry.systemextension"), QStringLiteral("Quillmoor"),
                                  std::move(configuration)};
}

struct ResolveCase {
    const char* name;
    std::optional<QVariantMap> options;
    std::optional<TunnelProviderProtocol> protocol;
    std::optional<QString> config;  // the handoff's text, "error" for a refusal
};

const QVariantMap kGood{{"config", "{\"outbounds\":[]}"}};

// A source counts as found once it has the key, whatever the value. With "config" set to "" in the
// options the lookup ends in a refusal, although the protocol behind it holds a good text; only a
// missing key lets it go on.
const ResolveCase kResolveCases[] = {
    {"OptionsFirst", QVariantMap{{"config", "from options"}}, protocolWith(kGood), "from options"},
    {"ProtocolWhenOptionsLackIt", QVariantMap{{"other", 1}}, protocolWith(kGood), "{\"outbounds\":[]}"},
    {"EmptyOptionsPassedOver", QVariantMap{}, protocolWith(kGood), "{\"outbounds\":[]}"},
    {"EmptyTextRefusedWithoutFallThrough", QVariantMap{{"config", ""}}, protocolWith(kGood), "error"},
    {"NumberRefused", QVariantMap{{"config", 5}}, std::nullopt, "error"},
    {"NullRefused", QVariantMap{{"config", QVariant()}}, std::nullopt, "error"},
    {"ProtocolWithEmptyText", std::nullopt, protocolWith(QVariantMap{{"config", ""}}), "error"},
    {"Nowhere", std::nullopt, protocolWith(std::nullopt), std::nullopt},
    {"NothingAtAll", std::nullopt, std::nullopt, std::nullopt},
};

class HandoffResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(HandoffResolveTest, TakesTheFirstSourceThatHasConfig) {
    const auto& c = GetParam();
    const auto resolved = SystemExtensionHandoff::resolve(c.options, c.protocol);
    if (c.config == "error") {
        ASSERT_FALSE(resolved);
        EXPECT_EQ(resolved.error().message, "System extension handoff: handoff carries an empty config");
        return;
    }
    ASSERT_TRUE(resolved);
    // Two layers are unpacked here: the outer result says that nothing was refused, the inner
    // optional is empty when no source had the key.
    EXPECT_EQ(resolved->has_value() ? std::optional((*resolved)->config) : std::nullopt, c.config);
}

INSTANTIATE_TEST_SUITE_P(Sources, HandoffResolveTest, testing::ValuesIn(kResolveCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SeedingTest : public testing::Test {
protected:
    // Only paths are set here and no folder is made, which NothingToSeed relies on.
    void SetUp() override {
        m_bundle = m_dir.filePath(QStringLiteral("Packetry.systemextension"));
        m_rules = m_bundle + QStringLiteral("/Contents/Resources/rules");
        m_working = m_dir.filePath(QStringLiteral("container/working"));
        qputenv("QM_MAIN_BUNDLE", m_bundle.toUtf8());
    }
    void TearDown() override { qunsetenv("QM_MAIN_BUNDLE"); }
    // The assertion leaves only this helper, not the calling test. The file is flushed and closed
    // when it goes out of scope.
    static void write(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The marker keeps an absent file apart from an empty one.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString target(const char* name) const { return m_working + QStringLiteral("/rules/") + QLatin1String(name); }

    QTemporaryDir m_dir;
    QString m_bundle, m_rules, m_working;
};

// Size alone decides: same.srs has 7 bytes on both sides and keeps its old text, other.srs has 9
// against 5 and is replaced. The count of 3 includes the kept file, and the suffix is matched with
// its case.
TEST_F(SeedingTest, CopiesReplacesOrKeepsBySize) {
    write(m_rules + "/same.srs", "SRS-new");
    write(m_rules + "/other.srs", "SRS-newer");
    write(m_rules + "/missing.srs", "SRS-1");
    write(m_rules + "/readme.txt", "x");
    write(m_rules + "/upper.SRS", "SRS-2");
    write(target("same.srs"), "SRS-old");
    write(target("other.srs"), "SRS-o");

    EXPECT_EQ(SystemExtensionHandoff::seedBundledRuleSets(m_working), 3);
    EXPECT_EQ(read(target("same.srs")), "SRS-old");
    EXPECT_EQ(read(target("other.srs")), "SRS-newer");
    EXPECT_EQ(read(target("missing.srs")), "SRS-1");
    EXPECT_FALSE(QFile::exists(target("readme.txt")));
    EXPECT_FALSE(QFile::exists(target("upper.SRS")));
}

TEST_F(SeedingTest, NothingToSeed) {
    EXPECT_EQ(SystemExtensionHandoff::seedBundledRuleSets(m_working), 0);
    EXPECT_FALSE(QDir(m_working).exists());

    // An existing but empty source folder still gets its target folder made, unlike a missing one.
    QDir().mkpath(m_rules);
    EXPECT_EQ(SystemExtensionHandoff::seedBundledRuleSets(m_working), 0);
    EXPECT_TRUE(QDir(m_working + "/rules").exists());
}

TEST(RuleSetFileNameTest, RefusesNamesThatLeaveTheFolder) {
    // Two dots in a row are enough for a refusal, even without a separator. The explicit length of
    // 6 keeps the text from ending at the embedded NUL.
    const struct {
        QString name;
        bool safe;
    } cases[] = {{"geoip-cn.srs", true},    {"a..srs", false},         {"../x.srs", false}, {"sub/x.srs", false},
                 {QString::fromUtf8("a\0.srs", 6), false}, {"a\nb.srs", false}, {"a\x7f.srs", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(isSafeRuleSetFileName(c.name), c.safe) << c.name.toStdString();
}

}  // namespace
