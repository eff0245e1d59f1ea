/*
 * Runs a table of names through the identifier check and compares the verdict with the one in the
 * row. Each row becomes a test of its own, so a failure names the row that broke.
 */
#include "platform/foundation/identifiers.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    // This ends up in the test's name, so it must be unique and made of letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    const char* identifier;
    bool safe;
};

const Case kCases[] = {
    {"reverse_dns", "com.tarbeck.quillmoor.direct.packetry", true},
    {"team_prefix", "QM7RT4ZK2W.group.com.tarbeck.quillmoor", true},
    {"dash_underscore", "a-b_c", true},
    {"empty", "", false},
    {"parent", "..", false},
    {"embedded_parent", "com..evil", false},
    {"slash", "com/evil", false},
    {"leading_dot", ".hidden", false},
    {"blank", "com tarbeck", false},
    {"newline", "com\ntarbeck", false},
    {"trailing_newline", "com.tarbeck\n", false},
};

class IdentifierTest : public testing::TestWithParam<Case> {};

TEST_P(IdentifierTest, OnlyFileSafeNamesPass) {
    EXPECT_EQ(qm::foundation::isSafeIdentifier(QString::fromUtf8(GetParam().identifier)), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(Names, IdentifierTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
