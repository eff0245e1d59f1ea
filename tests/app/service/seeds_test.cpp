/*
 * Checks how lines of text become service addresses. A seed is the Base64 form of one host label,
 * which decodeSeed() sets between the two parts of the seed host; the pool tests then check how
 * longer texts are filtered, cut to their limits and put in order. Inputs are mostly built with
 * seedOf(), so the tests show labels instead of encoded text.
 */
#include "app/service/seeds.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

QString seedOf(const QByteArray& label) { return QString::fromLatin1(label.toBase64()); }

const SeedHost kHost{QStringLiteral("api"), QStringLiteral("test")};

struct SeedCase {
    const char* name;
    QString line;
    std::optional<QString> base;
};

class DecodeSeedTest : public testing::TestWithParam<SeedCase> {};

TEST_P(DecodeSeedTest, BuildsOnlyWellFormedHosts) {
    const auto& c = GetParam();
    EXPECT_EQ(decodeSeed(c.line, kHost), c.base);
    // Validity and decoding must agree: a line is valid exactly when it yields a base address.
    EXPECT_EQ(isValidSeed(c.line), c.base.has_value());
}

// A DNS label holds at most 63 characters, so 63 letters pass and 64 fail, although both are sound
// Base64.
INSTANTIATE_TEST_SUITE_P(Seeds, DecodeSeedTest,
    testing::Values(
        SeedCase{"plain", seedOf("alpha-7"), QStringLiteral("https://api.alpha-7.test/v1")},
        SeedCase{"longest_label", seedOf(QByteArray(63, 'a')), QStringLiteral("https://api.") + QString(63, QLatin1Char('a')) + QStringLiteral(".test/v1")},
        SeedCase{"too_long", seedOf(QByteArray(64, 'a')), std::nullopt},
        SeedCase{"empty", QString(), std::nullopt},
        SeedCase{"not_base64", QStringLiteral("***"), std::nullopt},
        SeedCase{"dot", seedOf("a.b"), std::nullopt},
        SeedCase{"underscore", seedOf("a_b"), std::nullopt},
        // A seed that tries to carry another host or a path must never reach a URL.
        SeedCase{"host_change", seedOf("evil.example/x?"), std::nullopt},
        SeedCase{"user_info", seedOf("x@evil.example"), std::nullopt},
        SeedCase{"path", seedOf("x/../y"), std::nullopt},
        SeedCase{"bad_utf8", QString::fromLatin1(QByteArray("\xff\xfe").toBase64()), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Two limits apply, 64 lines and 4096 characters, and lines are dropped from the front. Of 70
// short lines the first 70 - 64 = 6 go. The CRLF input comes back joined by plain line feeds.
TEST(SeedPoolTest, KeepsTheLastLinesWithinTheLimits) {
    QStringList shortLines;
    for (int i = 0; i < 70; ++i) shortLines << seedOf("s" + QByteArray::number(i));
    const auto shortPool = parseSeedPool(shortLines.join(QStringLiteral("\r\n")));
    ASSERT_TRUE(shortPool);
    EXPECT_EQ(shortPool->split(QLatin1Char('\n')), shortLines.mid(6));

    // Lines of 64 characters: 63 x 65 = 4095, a 64th would pass 4096.
    QStringList longLines;
    // Counting from 10 keeps the number at two digits, so each label has 45 + 2 = 47 bytes, which
    // Base64 turns into 64 characters.
    for (int i = 0; i < 70; ++i) longLines << seedOf(QByteArray(45, 'a') + QByteArray::number(10 + i)).leftJustified(64, QLatin1Char(' '));
    QStringList trimmed;
    for (const auto& line : longLines) trimmed << line.trimmed();
    ASSERT_EQ(trimmed.first().size(), 64);
    const auto longPool = parseSeedPool(longLines.join(QLatin1Char('\n')));
    ASSERT_TRUE(longPool);
    // Here the character limit bites first: 63 of the 70 lines fit, so the first 7 go.
    EXPECT_EQ(longPool->split(QLatin1Char('\n')), trimmed.mid(7));

    // Without a single valid line the result is no pool at all, not an empty one.
    EXPECT_EQ(parseSeedPool(QStringLiteral("not a seed\n\n")), std::nullopt);
}

TEST(SeedPoolTest, CandidatesComeLastLineFirst) {
    const QString a = seedOf("a"), b = seedOf("b"), builtIn = seedOf("c");
    EXPECT_EQ(contentCandidates(a + QStringLiteral("\n  \n ") + b + QStringLiteral(" \r\n")), (QStringList{b, a}));
    // A line equal to a built-in seed is left out; the others keep the last-first order.
    EXPECT_EQ(persistedPoolCandidates(a + QLatin1Char('\n') + builtIn + QLatin1Char('\n') + b, {builtIn}), (QStringList{b, a}));
    EXPECT_TRUE(persistedPoolCandidates(QStringLiteral("garbage"), {}).isEmpty());
    // One valid line is enough for a body to count as a pool, even among HTML.
    EXPECT_TRUE(isSeedPoolBody(QStringLiteral("<html>\n") + a));
    EXPECT_FALSE(isSeedPoolBody(QStringLiteral("<html>\n</html>")));
}

TEST(SeedPoolTest, SeedFileAnswerIsTakenTrimmedOnlyWithASeed) {
    const QByteArray a = seedOf("a").toUtf8();
    EXPECT_EQ(readSeedFile("\n " + a + "\r\n"), QString::fromUtf8(a));
    // Only the ends are trimmed: foreign lines around the seed stay in the result.
    EXPECT_EQ(readSeedFile("<html>\n" + a + "\n</html>"), QStringLiteral("<html>\n") + QString::fromUtf8(a) + QStringLiteral("\n</html>"));
    EXPECT_EQ(readSeedFile("<html>\n</html>"), std::nullopt);
    EXPECT_EQ(readSeedFile(""), std::nullopt);
}

}  // namespace
}  // namespace qm
