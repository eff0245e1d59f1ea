/*
 * Checks the text handling between the engine's raw log output and the log file. One function
 * strips colour codes, bracketed spans and surplus white space, one recognises debug and trace
 * lines while their codes are still in place, and one splits a block of output into lines. Each is
 * tested alone on fixed input.
 */
#include "macos/Packetry/log_message.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using namespace qm::packetry;

struct CleanCase {
    const char* name;
    QString raw;
    QString cleaned;
};

// Bracketed spans have to go before white space is joined: "[a\nb] c" keeps its brackets because a
// span may not cross a line break, and would lose them if the break had already become a blank.
// Matching is shortest first, as otherwise "[a] x [b c] y [d]" would vanish as one span.
const CleanCase kCleanCases[] = {
    {"ColourCounterAndTag", QStringLiteral("\x1b[36mINFO\x1b[0m[0042] router: started"), QStringLiteral("INFO router: started")},
    {"EscapeLostCodes", QStringLiteral("[36mINFO[0m [38;5;208mtag"), QStringLiteral("INFO tag")},
    {"EveryBracketedSpanShortestFirst", QStringLiteral("[a] x [b c] y [d]"), QStringLiteral("x y")},
    {"WhiteSpaceRunsAndEnds", QStringLiteral("  a \t\n b  "), QStringLiteral("a b")},
    {"BracketsAcrossALineBreakStay", QStringLiteral("[a\nb] c"), QStringLiteral("[a b] c")},
    {"PercentIsPlainText", QStringLiteral("100% done %s"), QStringLiteral("100% done %s")},
    {"OnlyTags", QStringLiteral("[1234] [tag]"), QString()},
};

class CleanLogMessageTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanLogMessageTest, RemovesCodesAndTags) { EXPECT_EQ(cleanLogMessage(GetParam().raw), GetParam().cleaned); }

INSTANTIATE_TEST_SUITE_P(Lines, CleanLogMessageTest, testing::ValuesIn(kCleanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VerboseEngineLineTest, DropsDebugAndTraceOnly) {
    // The level must be the first text after any colour codes, in capitals; a single leading blank
    // already makes the line an ordinary one.
    const struct {
        QString line;
        bool verbose;
    } cases[] = {
        {QStringLiteral("DEBUG dns: cache"), true},
        {QStringLiteral("TRACE x"), true},
        {QStringLiteral("\x1b[37mDEBUG\x1b[0m[0000] x"), true},
        {QStringLiteral("\x1b[90mTRACE"), true},
        {QStringLiteral("INFO router: started"), false},
        {QStringLiteral("WARN x"), false},
        {QStringLiteral("\x1b[31mERROR x"), false},
        {QStringLiteral("debug lower case"), false},
        {QStringLiteral(" DEBUG leading blank"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isVerboseEngineLine(c.line), c.verbose) << c.line.toStdString();
}

TEST(EngineLogLinesTest, SplitsAtEveryBreakAndDropsBlankPieces) {
    // Splitting leaves the debug line in, as it does not judge levels.
    EXPECT_EQ(engineLogLines(QStringLiteral("one\n\nDEBUG two\n")), (QStringList{"one", "DEBUG two"}));
    EXPECT_EQ(engineLogLines(QStringLiteral("a\r\nb\r\n")), (QStringList{"a", "b"}));
    // Line separator, paragraph separator and vertical tab break lines too, and the pieces come
    // out trimmed.
    EXPECT_EQ(engineLogLines(QStringLiteral(" a \u2028b\u2029c\x0b d")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(engineLogLines(QStringLiteral(" \r\n\t")).isEmpty());
}

}  // namespace
