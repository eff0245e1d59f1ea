/*
 * Taps a real, shown back button and checks that its action runs once, after the haptic, and does
 * not run when the press is let go outside.
 */
#include "app/account/account_buttons.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/haptics.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace qm::test {
namespace {

TEST(BackCircleButton, ActsOncePerTapAfterTheHapticAndNotForAPressReleasedElsewhere) {
    updateResponsiveMetrics(MetricsMedia{390, 844, 1});
    ui::Haptics::instance().clearRecord();
    // Each run of the action stores how many haptics were on record at that moment: 1 means the
    // haptic came first, 0 would mean it came later.
    std::vector<std::size_t> hapticsSeenByAction;
    std::unique_ptr<IconButton> button(
        backCircleButton([&] { hapticsSeenByAction.push_back(ui::Haptics::instance().performed().size()); }));
    button->show();

    QTest::mouseClick(button.get(), Qt::LeftButton, {}, button->rect().center());
    ASSERT_EQ(hapticsSeenByAction.size(), 1u);
    EXPECT_EQ(hapticsSeenByAction.front(), 1u) << "the feedback comes first";
    EXPECT_EQ(ui::Haptics::instance().performed().front(), ui::HapticKind::lightImpact);

    QTest::mousePress(button.get(), Qt::LeftButton, {}, button->rect().center());
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, button->rect().bottomRight() + QPoint(20, 20));
    EXPECT_EQ(hapticsSeenByAction.size(), 1u);
}

}  // namespace
}  // namespace qm::test
