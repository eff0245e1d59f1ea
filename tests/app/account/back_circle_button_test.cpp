#include "app/account/back_circle_button.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/haptics.h"

#include <QTest>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(BackCircleButton, ActsOncePerTapAfterTheHapticAndNotForAPressReleasedElsewhere) {
    updateResponsiveMetrics(MetricsMedia{390, 844, 1});
    ui::Haptics::instance().clearRecord();
    std::vector<std::size_t> hapticsSeenByAction;
    BackCircleButton button([&] { hapticsSeenByAction.push_back(ui::Haptics::instance().performed().size()); });
    button.show();

    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    ASSERT_EQ(hapticsSeenByAction.size(), 1u);
    EXPECT_EQ(hapticsSeenByAction.front(), 1u) << "the feedback comes first";
    EXPECT_EQ(ui::Haptics::instance().performed().front(), ui::HapticKind::lightImpact);

    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().bottomRight() + QPoint(20, 20));
    EXPECT_EQ(hapticsSeenByAction.size(), 1u);
}

}  // namespace
}  // namespace qm::test
