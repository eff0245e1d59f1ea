/*
 * Renders chips and reads their pixels to check the fill, the selected colours and the place of
 * the count, then clicks one to check who changes the selection. The appearance tests run for
 * every entry of kThemes, the behaviour tests for the first alone. patchIn turns the count's
 * background into a range of columns, which the tests of both directions compare with the middle
 * of the image.
 */
#include "app/kit/chip.h"
#include "platform/toolkit/ui/lerp.h"
#include "support/render.h"
#include "tests/app/kit/marks_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace qm::test {
namespace {

// The longest run of columns in `color` on the row `above` the middle, where no text reaches:
// the count's patch. (-1, -1) when there is none.
std::pair<int, int> patchIn(const QImage& image, const QColor& color, int above) {
    // Runs are compared by last minus first column, which is 0 for this start value. A single
    // matching column therefore never counts, while columns 40 to 55 give 15 and replace it.
    std::pair<int, int> best{-1, -1};
    int start = -1;
    const int y = image.height() / 2 - above;
    // Goes one column past the image so that a run touching the right edge is closed too; the
    // width check comes first and keeps that column from being read.
    for (int x = 0; x <= image.width(); ++x) {
        const bool in = x < image.width() && near(image.pixelColor(x, y), color, 6);
        if (in && start < 0) start = x;
        if (!in && start >= 0) {
            if (x - 1 - start > best.second - best.first) best = {start, x - 1};
            start = -1;
        }
    }
    return best;
}

using ChipLooks = MarksTest;

TEST_P(ChipLooks, SelectedFilterChipIsAPrimaryPillWithItsCountOnIt) {
    Chip chip(filledFilterChipStyle(), QStringLiteral("Pending"));
    // Measured before the count is set, as the reference for the room it takes.
    const int bare = chip.sizeHint().width();
    chip.setCount(12);
    EXPECT_GT(chip.sizeHint().width(), bare) << "the count takes room";
    chip.setSelected(true, ui::Animate::No);
    EXPECT_TRUE(chip.isSelected());
    const QImage image = render(chip, QStringLiteral("chip_") + QString::fromLatin1(GetParam().name));
    // Close to the left edge but inside the pill, before the label begins.
    EXPECT_TRUE(near(image.pixelColor(int(scaledSpacing(6)), image.height() / 2), colors().primary));
    // The count's patch: on-primary at 20 % over the primary fill.
    const QColor patch = ui::lerpColor(colors().primary, colors().onPrimary, 0.2);
    const auto [from, to] = patchIn(image, patch, 8);
    EXPECT_GT(from, image.width() / 2) << "the count follows the label";
    EXPECT_GT(to - from, 4);
}

TEST_P(ChipLooks, OutlinedChipFadesToItsSelectedColours) {
    const QColor fill(0xCC, 0xEE, 0xEA), ink(0x07, 0x5A, 0x4C);
    Chip chip(outlinedFilterChipStyle(Text::fixed(fill), Text::fixed(ink)), QStringLiteral("Income"));
    const QImage normal = render(chip);
    const int x = int(scaledSpacing(8)), y = normal.height() / 2;
    EXPECT_TRUE(near(normal.pixelColor(x, y), colors().surface));
    chip.setSelected(true, ui::Animate::No);
    const QImage selected = render(chip);
    EXPECT_TRUE(near(selected.pixelColor(x, y), fill));
    // The selected chip is compared with a fresh, unselected one, so a row of chips does not shift
    // when the selection moves.
    EXPECT_EQ(chip.sizeHint(), Chip(outlinedFilterChipStyle(Text::fixed(fill), Text::fixed(ink)), QStringLiteral("Income")).sizeHint())
        << "selection does not change the size";
}

INSTANTIATE_TEST_SUITE_P(Themes, ChipLooks, testing::ValuesIn(kThemes), themeName);

class ChipBehaviour : public MarksTest {};

TEST_P(ChipBehaviour, RightToLeftPutsTheCountBeforeTheLabel) {
    Chip chip(filledFilterChipStyle(), QStringLiteral("Completed"));
    chip.setCount(3);
    chip.setSelected(true, ui::Animate::No);
    chip.setLayoutDirection(Qt::RightToLeft);
    const QImage image = render(chip);
    const auto [from, to] = patchIn(image, ui::lerpColor(colors().primary, colors().onPrimary, 0.2), 8);
    // patchIn answers -1 when it finds nothing, and -1 would pass the comparison below, so the
    // patch has to exist first.
    ASSERT_GE(from, 0);
    EXPECT_LT(to, image.width() / 2);
}

TEST_P(ChipBehaviour, ATapReportsButLeavesTheSelectionToItsOwner) {
    Chip chip(filledFilterChipStyle(), QStringLiteral("All"));
    chip.resize(chip.sizeHint());
    chip.show();
    QSignalSpy clicked(&chip, &QAbstractButton::clicked);
    QTest::mouseClick(&chip, Qt::LeftButton, {}, chip.rect().center());
    EXPECT_EQ(clicked.count(), 1);
    // The click only emits the signal; the owner has to call setSelected itself.
    EXPECT_FALSE(chip.isSelected());
}

INSTANTIATE_TEST_SUITE_P(Light, ChipBehaviour, testing::Values(kThemes[0]), themeName);

}  // namespace
}  // namespace qm::test
