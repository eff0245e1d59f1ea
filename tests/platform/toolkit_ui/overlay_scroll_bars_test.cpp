/*
 * Checks how a scroll thumb is placed and how a bar laid over its content reacts to the mouse. A
 * table feeds scrollThumbRect with plain numbers and needs no widget. The fixture then builds a
 * real scroll area whose content is three times its height, and the test drags the thumb and
 * presses the track, finding its grab point with the same function.
 */
#include "platform/toolkit/ui/overlay_scroll_bars.h"
#include "ui_fixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace qm::ui::test {
namespace {

struct ThumbCase {
    const char* name;
    int minimum, maximum, pageStep, value;
    QRect expected;  // in a vertical groove of 10 x 400 at the origin
};

// The thumb's length is the track times the page over range plus page: 400 * 400 / (400 + 400) =
// 200. The value then shares out the remaining 200 px, so 200 of 400 puts the top at 100.
const ThumbCase kThumbs[] = {
    {"HalfTheContentShowsAHalfLongThumbAtTheTop", 0, 400, 400, 0, QRect(0, 0, 10, 200)},
    {"AtTheEndTheThumbTouchesTheBottom", 0, 400, 400, 400, QRect(0, 200, 10, 200)},
    {"HalfwayTheThumbIsCentred", 0, 400, 400, 200, QRect(0, 100, 10, 200)},
    {"LongContentKeepsTheMinimumLength", 0, 100000, 400, 0, QRect(0, 0, 10, 32)},
    {"AValueBeyondTheRangeIsClamped", 0, 400, 400, 900, QRect(0, 200, 10, 200)},
    {"NothingToScrollHasNoThumb", 0, 0, 400, 0, QRect()},
    {"AnOffsetRangeCountsFromItsMinimum", 100, 500, 400, 100, QRect(0, 0, 10, 200)},
};

class ScrollThumbTest : public testing::TestWithParam<ThumbCase> {};

TEST_P(ScrollThumbTest, FollowsTheVisibleShareAndTheValue) {
    const ThumbCase& c = GetParam();
    EXPECT_EQ(scrollThumbRect(QRect(0, 0, 10, 400), Qt::Vertical, c.minimum, c.maximum, c.pageStep, c.value, 32), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Thumbs, ScrollThumbTest, testing::ValuesIn(kThumbs), [](const auto& info) { return std::string(info.param.name); });

class OverlayScrollBarTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        area = new QScrollArea(root.get());
        auto* content = new QWidget;
        // 2400 px of content in an 800 px viewport gives a range of 0 to 1600 and a page of 800.
        content->setMinimumHeight(2400);
        area->setWidget(content);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        applyOverlayScrollBars(area);
        area->setGeometry(0, 0, 400, 800);
        area->show();
        processEvents();
    }

    QScrollArea* area = nullptr;
};

TEST_F(OverlayScrollBarTest, LiesOverTheContentAndScrollsByItsThumbAndTrack) {
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), 10);
    EXPECT_EQ(area->viewport()->width(), 400) << "the bar takes no room from the content";

    // The thumb is a third of the track long: dragging it 100 px scrolls 300 px of content.
    const QRect thumb = scrollThumbRect(bar->rect(), Qt::Vertical, bar->minimum(), bar->maximum(), bar->pageStep(), bar->value(), 32);
    drag(bar, QPointF(5, thumb.center().y()), QPointF(5, thumb.center().y() + 100), 5);
    EXPECT_NEAR(bar->value(), 300, 6);

    // A press on the track below the thumb moves a page.
    const int before = bar->value();
    // A value near 300 plus a page of 800 stays below the maximum of 1600, so no clamping shortens
    // the step.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, bar->height() - 4));
    EXPECT_EQ(bar->value(), before + bar->pageStep());
}

}  // namespace
}  // namespace qm::ui::test
