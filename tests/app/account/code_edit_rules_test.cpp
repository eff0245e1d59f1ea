/*
 * Checks the rules behind the code boxes: given six boxes, the box edited and its editor's text,
 * applyCodeEdit returns the new boxes, where the focus goes, and whether anything changed or the
 * code is complete. Boxes are written as strings such as "12____", which boxesOf turns into input
 * and shown turns back for comparison. No widgets are involved, so each table row is a whole case
 * by itself.
 */
#include "app/account/code_edit_rules.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// A string shorter than six leaves the remaining boxes empty, since reading stops at its
// terminator.
CodeBoxes boxesOf(const char* digits) {
    CodeBoxes boxes;
    // '_' stands for an empty box.
    for (int i = 0; i < kCodeLength && digits[i]; ++i) {
        if (digits[i] != '_') boxes[i] = QString(QChar::fromLatin1(digits[i]));
    }
    return boxes;
}

QString shown(const CodeBoxes& boxes) {
    QString text;
    for (const QString& box : boxes) text += box.isEmpty() ? QStringLiteral("_") : box;
    return text;
}

struct EditCase {
    const char* name;
    const char* before;   // six boxes, '_' empty
    int box;
    const char* edited;   // the box's editor text after the edit
    const char* after;
    // Empty when the outcome names no box to move to.
    std::optional<int> focus;
    bool changed;
    bool completed;
};

class CodeEditTest : public testing::TestWithParam<EditCase> {};

TEST_P(CodeEditTest, Edits) {
    const auto& c = GetParam();
    const CodeEditOutcome outcome = applyCodeEdit(boxesOf(c.before), c.box, QString::fromUtf8(c.edited));
    EXPECT_EQ(shown(outcome.boxes), QString::fromLatin1(c.after));
    EXPECT_EQ(outcome.focus, c.focus);
    EXPECT_EQ(outcome.changed, c.changed);
    EXPECT_EQ(outcome.completed, c.completed);
}

// Two characters can be a replacement or a paste. In 123456, box 1 holds 2, so "29" loses the old
// 2 and gives 193456; in an empty box 3, "12" is a paste, written from box 0 on, so _____9 becomes
// 12___9 with the focus on the first empty box, 2.
INSTANTIATE_TEST_SUITE_P(Edits, CodeEditTest,
    testing::Values(
        EditCase{"typing_moves_on", "______", 0, "4", "4_____", 1, true, false},
        EditCase{"typing_a_letter_changes_nothing", "4_____", 1, "x", "4_____", std::nullopt, false, false},
        EditCase{"letter_in_a_filled_box_keeps_its_digit", "47____", 1, "7x", "47____", std::nullopt, false, false},
        EditCase{"typing_into_a_filled_box_replaces_its_digit", "123456", 1, "29", "193456", 2, true, false},
        EditCase{"typing_before_the_digit_replaces_it_too", "123456", 2, "93", "129456", 3, true, false},
        EditCase{"sixth_digit_completes", "12345_", 5, "6", "123456", std::nullopt, true, true},
        EditCase{"sixth_box_with_a_gap_does_not_complete", "1_345_", 5, "6", "1_3456", std::nullopt, true, false},
        EditCase{"retyping_the_sixth_box_completes_with_the_new_digit", "123456", 5, "69", "123459", std::nullopt, true, true},
        EditCase{"deleting_moves_back", "123___", 2, "", "12____", 1, true, false},
        EditCase{"deleting_in_the_first_box_stays", "1_____", 0, "", "______", std::nullopt, true, false},
        EditCase{"paste_with_blanks_fills_all", "______", 0, "12 34 56", "123456", 5, true, true},
        EditCase{"paste_of_three_fills_three", "______", 0, "a1b2c3", "123___", 3, true, false},
        EditCase{"paste_of_more_than_six_uses_six", "______", 0, "12345678", "123456", 5, true, true},
        EditCase{"paste_into_box_four_spreads_from_box_one", "______", 3, "654321", "654321", 5, true, true},
        EditCase{"short_paste_into_box_four_leaves_it_as_it_was", "_____9", 3, "12", "12___9", 2, true, false},
        EditCase{"paste_into_a_filled_box_uses_the_pasted_digits", "7_____", 0, "7123456", "123456", 5, true, true},
        EditCase{"pasted_letters_only_change_nothing", "______", 0, "ab", "______", std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodeEdit, PasteIsMarkedAndJoinedCodeSkipsEmptyBoxes) {
    const auto outcome = applyCodeEdit(CodeBoxes{}, 0, QStringLiteral("987"));
    EXPECT_TRUE(outcome.pasted);
    EXPECT_EQ(joinedCode(outcome.boxes), QStringLiteral("987"));
    // The gaps close up, so the length of a joined code counts digits and says nothing of their
    // boxes.
    EXPECT_EQ(joinedCode(boxesOf("1_3_5_")), QStringLiteral("135"));
}

}  // namespace
}  // namespace qm
