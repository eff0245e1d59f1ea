#include "platform/toolkit/first_frame.h"
#include "support/paint_counter.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace qm::toolkit {
namespace {

// A host's view paints blank until App attaches its root: that paint is no first frame, or
// the work that waits for it would run before anything of App shows.
TEST(FirstFrameWatch, CountsAPaintInsideTheViewNotTheBlankViewItself) {
    QWidget view;
    view.resize(200, 100);
    const qm::test::PaintCounter viewPaints(&view);
    int painted = 0;
    const FirstFrameWatch watch(&view, [&] { ++painted; });

    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewPaints.paints > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(painted, 0);

    auto* content = new QLabel(QStringLiteral("App"), &view);
    content->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted > 0; }, 5000));
}

}  // namespace
}  // namespace qm::toolkit
