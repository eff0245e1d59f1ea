// The kit's long list: rows in view measured before they show and the rest when idle, once per
// row and width; only visible rows painted; the one tap rule over painted rows and their
// targets; right-to-left rows.
#include "app/kit/active_theme.h"
#include "app/kit/item_list_model.h"
#include "app/kit/list_tile.h"
#include "app/kit/pull_to_refresh.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/row_list.h"
#include "app/kit/text.h"
#include "app/kit/type_scale.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <map>

namespace qm {
namespace {

constexpr int kTargetWidth = 60;

// Heights repeat 40, 50, 60, so three rows make 150 and a wrong offset shows. Inserting three rows
// at the top keeps this rule true for the rows pushed down.
int heightOf(int row) { return 40 + row % 3 * 10; }

// Rows of three heights, each with a "pay" target at its trailing end; counts what it is asked.
class CountingPainter : public RowPainter {
public:
    // Each ask counts, which lets the tests tell a kept height from a fresh one. The text "tall"
    // overrides the height by row number, so a data change can make a row grow.
    int heightForWidth(const QModelIndex& index, int) const override {
        ++measured;
        if (index.data().toString() == QLatin1String("tall")) return 90;
        return heightOf(index.row());
    }
    void paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const override {
        // Later paintings overwrite an entry but remove none, so a test that asks which rows show
        // now must clear the map first.
        states[index.row()] = state;
        painted[index.row()] = rect;
        painter.fillRect(rect, state.pressed ? Qt::gray : Qt::white);
    }
    QList<RowTarget> targets(const QModelIndex&, const QRect& rect, Qt::LayoutDirection direction) const override {
        // QRect::right() is the last pixel inside, hence the + 1: a row from 0 to 399 has its
        // target from 340 to 399.
        const int left = direction == Qt::RightToLeft ? rect.left() : rect.right() + 1 - kTargetWidth;
        return {{QStringLiteral("pay"), QRect(left, rect.top(), kTargetWidth, rect.height())}};
    }

    mutable int measured = 0;
    mutable std::map<int, RowPaintState> states;
    mutable std::map<int, QRect> painted;
};

QStringList numbered(int count) {
    QStringList rows;
    for (int row = 0; row < count; ++row) rows << QStringLiteral("row %1").arg(row);
    return rows;
}

class RowListTest : public testing::Test {
public:
    // painter is taken from the unique pointer before the list gets it; it stays a plain view of
    // an object the list owns. The clock, theme and metrics are set before the list is built and
    // shown, and settle() paints the first view.
    explicit RowListTest(int rows = 40) : model(numbered(rows)) {
        Clock::setInstance(&clock);
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        updateResponsiveMetrics(MetricsMedia{420, 800, 1});
        auto owned = std::make_unique<CountingPainter>();
        painter = owned.get();
        list = std::make_unique<RowList>(std::move(owned));
        list->setModel(&model);
        list->resize(400, 600);
        list->show();
        settle();
    }

    // The clock stands still here, so the idle measuring that refine() sets off does not start.
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        list->viewport()->repaint();
    }

    // Lets the idle batches measure every row still estimated.
    void refine() {
        clock.advance(Millis(1));
        settle();
    }

    // Paints the view afresh; answers the painted rows whose rect is not their height.
    std::vector<int> paintedAmiss() {
        // Old rects would count as painted now. A view that painted no row also answers an empty
        // vector, so a caller that needs rows checks painted as well.
        painter->painted.clear();
        list->viewport()->repaint();
        std::vector<int> amiss;
        for (const auto& [row, rect] : painter->painted) {
            if (rect.height() != heightOf(row)) amiss.push_back(row);
        }
        return amiss;
    }

    QPoint centreOf(int row) { return list->visualRect(model.index(row, 0)).center(); }
    // In a row 400 wide the point is x = 139, clear of the 60 wide target at either end.
    QPoint rowBody(int row) {
        const QRect rect = list->visualRect(model.index(row, 0));
        return {rect.center().x() - kTargetWidth, rect.center().y()};
    }
    QPoint targetOf(int row) { return list->targetRect(row, QStringLiteral("pay")).center(); }

    ~RowListTest() override {
        // The list goes while its model and clock still live. The light theme is put back for a
        // test that switched it, and the clock is uninstalled before the member is destroyed.
        list.reset();
        ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
        Clock::setInstance(nullptr);
    }

    VirtualClock clock;
    QStringListModel model;
    CountingPainter* painter = nullptr;
    std::unique_ptr<RowList> list;
};

// A long list as it first shows: the rows out of view still stand at the estimate.
class EstimatedRowListTest : public RowListTest {
protected:
    EstimatedRowListTest() : RowListTest(10'000) {}
};

// A long list whose rows have all been measured.
class LongRowListTest : public RowListTest {
protected:
    LongRowListTest() : RowListTest(10'000) { refine(); }
};

TEST_F(EstimatedRowListTest, MeasuresTheRowsInViewBeforeTheyShowAndTheRestWhenIdle) {
    EXPECT_LT(painter->measured, 100) << "only the rows in and near the view are measured first";
    ASSERT_FALSE(painter->painted.empty());
    EXPECT_EQ(paintedAmiss(), std::vector<int>{}) << "what shows is never an estimate";

    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    settle();
    EXPECT_EQ(paintedAmiss(), std::vector<int>{}) << "rows scrolled into view are measured before they show";

    list->scrollTo(model.index(7'000, 0), QAbstractItemView::PositionAtTop);
    settle();
    EXPECT_EQ(list->visualRect(model.index(7'000, 0)).top(), 0);
    EXPECT_EQ(paintedAmiss(), std::vector<int>{});
    EXPECT_LT(painter->measured, 300);

    QSignalSpy taps(list.get(), &RowList::rowTapped);
    // Two rows below the top one, in viewport coordinates. The release comes at the same point
    // after the remaining rows have been measured, so it hits row 7,002 only if nothing moved on
    // the screen.
    const QPoint held = list->visualRect(model.index(7'002, 0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, held);
    refine();
    EXPECT_EQ(painter->measured, 10'000);
    EXPECT_EQ(list->visualRect(model.index(7'000, 0)).top(), 0) << "the row at the top stays put as the rows above turn exact";
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, held);
    EXPECT_EQ(taps.size(), 1) << "rows measured meanwhile moved no row under the pointer";
    int total = 0;
    // 3,333 runs of 150 and a last row of 40 make 499,990.
    for (int row = 0; row < 10'000; ++row) total += heightOf(row);
    EXPECT_EQ(list->verticalScrollBar()->maximum(), total - list->viewport()->height()) << "the scroll bar knows the list's length";
}

TEST_F(LongRowListTest, MeasuresEachRowOncePerWidth) {
    ASSERT_EQ(painter->measured, 10'000);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    settle();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settle();
    EXPECT_EQ(painter->measured, 10'000) << "scrolling and repainting answer from the kept heights";

    model.setData(model.index(5, 0), QStringLiteral("changed"));
    settle();
    EXPECT_EQ(painter->measured, 10'001) << "a changed row alone is measured again";

    // The kept heights move along with their rows: three new ones add 3 to 10,001.
    model.insertRows(0, 3);
    refine();
    EXPECT_EQ(painter->measured, 10'004) << "inserted rows are measured; the others keep their heights";

    list->resize(300, 600);
    settle();
    EXPECT_EQ(paintedAmiss(), std::vector<int>{});
    refine();
    // 10,000 at first, 1 changed and 3 inserted make 10,004; the 10,003 rows now in the model
    // bring it to 20,007.
    EXPECT_EQ(painter->measured, 2 * 10'003 + 1) << "a new width measures every row again";
}

// A row that changes in place is laid out again only when its height changed.
TEST_F(RowListTest, ARowThatGrowsMovesTheRowsAfterIt) {
    // Rows 0 and 1 are 40 and 50 high, so row 2 starts at 90; once row 1 is 90 high it starts at
    // 130.
    const int below = list->visualRect(model.index(2, 0)).top();
    model.setData(model.index(1, 0), QStringLiteral("same height"));
    settle();
    EXPECT_EQ(list->visualRect(model.index(2, 0)).top(), below);

    model.setData(model.index(1, 0), QStringLiteral("tall"));
    settle();
    EXPECT_EQ(list->visualRect(model.index(2, 0)).top(), below + 90 - 50);
}

TEST_F(LongRowListTest, MeasuresAgainOnceAThemeSwitchHasSettled) {
    ActiveTheme::instance().setTheme(darkTheme(), ui::Animate::Yes);
    // Walks 200 ms of the switch in frames of 20; if a frame dropped the kept heights, the count
    // would rise above 10,000.
    for (int step = 0; step < 10; ++step) {
        clock.advance(Millis(20));
        settle();
    }
    EXPECT_EQ(painter->measured, 10'000) << "the switch's frames repaint, measuring nothing";
    // Twice the duration is past the end of the switch, whatever the steps above used up. The
    // heights kept from the old theme then count as stale, and each row is asked for once more.
    clock.advance(2 * ActiveTheme::kSwitchDuration);
    settle();
    refine();
    EXPECT_EQ(painter->measured, 20'000);
}

TEST_F(LongRowListTest, PaintsOnlyTheRowsInView) {
    // 600 high over rows of 40 to 60: at most 15 rows show at once.
    painter->states.clear();
    list->viewport()->repaint();
    ASSERT_FALSE(painter->states.empty());
    // The map is ordered by row, so begin and rbegin are the first and last row painted.
    EXPECT_EQ(painter->states.begin()->first, 0);
    EXPECT_LE(painter->states.rbegin()->first, 15);

    list->scrollTo(model.index(7'000, 0), QAbstractItemView::PositionAtTop);
    settle();
    painter->states.clear();
    list->viewport()->repaint();
    ASSERT_FALSE(painter->states.empty());
    EXPECT_EQ(painter->states.begin()->first, 7'000);
    EXPECT_LE(painter->states.rbegin()->first, 7'015);
}

// The press starts on row 2 in each case; releaseRow says which row the release is aimed at. press
// and release are member functions of the fixture, since the points exist only once its list is
// laid out.
struct RowTapCase {
    const char* name;
    // Where the press starts and the release ends, from the fixture's rows and targets.
    QPoint (RowListTest::*press)(int);
    QPoint (RowListTest::*release)(int);
    int releaseRow;
    int rowTaps;
    int targetTaps;
};

// A tap needs the same row and the same part of it at both ends, so a drag between a row and its
// own target counts as neither.
const RowTapCase kRowTaps[] = {
    {"RowPressedAndReleased", &RowListTest::rowBody, &RowListTest::rowBody, 2, 1, 0},
    {"RowReleasedOnAnotherRow", &RowListTest::rowBody, &RowListTest::rowBody, 3, 0, 0},
    {"RowReleasedOnItsTarget", &RowListTest::rowBody, &RowListTest::targetOf, 2, 0, 0},
    {"TargetPressedAndReleased", &RowListTest::targetOf, &RowListTest::targetOf, 2, 0, 1},
    {"TargetReleasedOnItsRow", &RowListTest::targetOf, &RowListTest::rowBody, 2, 0, 0},
    {"TargetReleasedOnAnotherRowsTarget", &RowListTest::targetOf, &RowListTest::targetOf, 4, 0, 0},
};

class RowListTapTest : public RowListTest, public testing::WithParamInterface<RowTapCase> {};

TEST_P(RowListTapTest, FiresOnceForAPressReleasedWhereItBegan) {
    const RowTapCase& c = GetParam();
    QSignalSpy rows(list.get(), &RowList::rowTapped);
    QSignalSpy targets(list.get(), &RowList::targetTapped);
    const QPoint from = (this->*c.press)(2);
    const QPoint to = (this->*c.release)(c.releaseRow);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
    // states holds what was last painted, so the pressed flag is read after a fresh painting.
    list->viewport()->repaint();
    EXPECT_TRUE(painter->states[2].pressed) << "the held row shows it";
    QTest::mouseMove(list->viewport(), to);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(rows.size(), c.rowTaps);
    EXPECT_EQ(targets.size(), c.targetTaps);
    if (c.rowTaps == 1) {
        EXPECT_EQ(rows.first().first().toInt(), 2);
    }
    if (c.targetTaps == 1) {
        EXPECT_EQ(targets.first(), (QVariantList{2, QStringLiteral("pay")}));
    }
    list->viewport()->repaint();
    EXPECT_FALSE(painter->states[2].pressed) << "released rows show no press";
}

INSTANTIATE_TEST_SUITE_P(Presses, RowListTapTest, testing::ValuesIn(kRowTaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowListTest, TheKeyboardTapsTheCurrentRow) {
    QSignalSpy rows(list.get(), &RowList::rowTapped);
    list->setFocus();
    list->setCurrentIndex(model.index(0, 0));
    // Two steps down from row 0 reach row 2; Return and Space then tap it once each.
    QTest::keyClick(list.get(), Qt::Key_Down);
    QTest::keyClick(list.get(), Qt::Key_Down);
    QTest::keyClick(list.get(), Qt::Key_Return);
    QTest::keyClick(list.get(), Qt::Key_Space);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).first().toInt(), 2);
    EXPECT_EQ(rows.at(1).first().toInt(), 2);
    list->viewport()->repaint();
    EXPECT_TRUE(painter->states[2].focused);
    EXPECT_FALSE(painter->states[1].focused);
}

// Before, a pull to refresh that began and ended on one row also tapped it.
struct MovedPressCase {
    const char* name;
    std::function<void(RowList&, QPoint&)> move;  // moves the rows while the press is held; may move the release point
};

const MovedPressCase kMovedPresses[] = {
    {"PulledToRefresh", [](RowList& list, QPoint& at) {
         // Past the pull's dead zone, then on: the list follows the finger down.
         QTest::mouseMove(list.viewport(), at + QPoint(0, 11));
         // The point is in the viewport, which moves down with the pull, so a release at the
         // unchanged point still lands on the row pressed. Without a rule for moved rows it would
         // be a tap.
         QTest::mouseMove(list.viewport(), at + QPoint(0, 60));
     }},
    {"Scrolled", [](RowList& list, QPoint& at) {
         // Row 2 moves up 5 and at, a reference to the caller's release point, follows it, so the
         // release again lands on the pressed spot.
         list.verticalScrollBar()->setValue(5);
         QTest::mouseMove(list.viewport(), at -= QPoint(0, 5));
     }},
};

class RowListMovedPressTest : public RowListTest, public testing::WithParamInterface<MovedPressCase> {};

TEST_P(RowListMovedPressTest, APressThatMovedTheRowsIsNoTap) {
    auto pull = std::make_unique<PullToRefresh>(list.get(), []() -> QCoro::Task<> { co_return; }, QStringLiteral("assets/logo.png"));
    pull->resize(400, 600);
    pull->show();
    settle();
    QSignalSpy rows(list.get(), &RowList::rowTapped);
    QPoint at = rowBody(2);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    GetParam().move(*list, at);
    list->viewport()->repaint();
    EXPECT_FALSE(painter->states[2].pressed) << "the row no longer shows the press";
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(rows.size(), 0);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowBody(2));
    EXPECT_EQ(rows.size(), 1) << "a press that stays put taps again";
    // Taken out before pull goes out of scope: a widget deletes its children, and the fixture
    // would delete the list a second time.
    list->setParent(nullptr);  // the fixture owns the list
}

INSTANTIATE_TEST_SUITE_P(Presses, RowListMovedPressTest, testing::ValuesIn(kMovedPresses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowListTest, RightToLeftRowsMirrorTheirTargets) {
    list->setLayoutDirection(Qt::RightToLeft);
    settle();
    EXPECT_EQ(painter->states[0].direction, Qt::RightToLeft);
    const QRect row = list->visualRect(model.index(1, 0));
    EXPECT_EQ(list->targetRect(1, QStringLiteral("pay")).left(), row.left()) << "the trailing end is on the left";

    QSignalSpy targets(list.get(), &RowList::targetTapped);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 5, row.center().y()));
    EXPECT_EQ(targets.size(), 1);
}

TEST_F(RowListTest, SaysWhenTheEndComesIntoView) {
    QSignalSpy nearEnd(list.get(), &RowList::nearEnd);
    list->verticalScrollBar()->setValue(0);
    // Drops what setup and the line above may have sent, so the count is the scroll's own.
    nearEnd.clear();
    list->scrollToBottom();
    settle();
    EXPECT_GE(nearEnd.size(), 1);
}

TEST_F(RowListTest, ReadsItsRowsForAutomation) {
    EXPECT_EQ(list->rowTexts().mid(0, 2), (QStringList{QStringLiteral("row 0"), QStringLiteral("row 1")}));
    // A key the row does not have and a row past the 40 in the model both answer an empty rect.
    EXPECT_TRUE(list->targetRect(2, QStringLiteral("refund")).isEmpty());
    EXPECT_TRUE(list->targetRect(99, QStringLiteral("pay")).isEmpty());
}

// key says which item it is and text what it shows. The comparison covers both, so items() can be
// checked as a whole.
struct Named {
    QString key;
    QString text;
    bool operator==(const Named&) const = default;
};

struct ItemsCase {
    const char* name;
    std::vector<Named> next;
    int resets;
    int inserted;                // rows inserted at the end, or at the start
    // Each pair is the first and last row of a run, both included, so one row is {1, 1}.
    std::vector<std::pair<int, int>> changed;  // runs of rows whose data changed in place
};

// Defined above kItemCases, which copies it: objects in one file are initialised in the order they
// stand.
const std::vector<Named> kShown{{"a", "one"}, {"b", "two"}};

// The old items must go on as one unbroken run at the start or the end of the new ones; otherwise
// the model resets. In NewItemsFirstAreInsertedBefore, b ends at row 2 but is reported as {1, 1}:
// the change is sent while it still stands at row 1, before the insertion.
const ItemsCase kItemCases[] = {
    {"MorePagesAppendRows", {{"a", "one"}, {"b", "two"}, {"c", "three"}, {"d", "four"}}, 0, 2, {}},
    {"AChangedRowIsUpdatedInPlace", {{"a", "one"}, {"b", "TWO"}, {"c", "three"}}, 0, 1, {{1, 1}}},
    {"ChangedRowsAreReportedInRuns", {{"a", "ONE"}, {"b", "TWO"}}, 0, 0, {{0, 1}}},
    {"TheSameItemsChangeNothing", kShown, 0, 0, {}},
    {"FewerItemsStartAfresh", {{"a", "one"}}, 1, 0, {}},
    {"OtherKeysStartAfresh", {{"b", "two"}, {"a", "one"}, {"c", "three"}}, 1, 0, {}},
    {"NewItemsFirstAreInsertedBefore", {{"n", "new"}, {"a", "one"}, {"b", "TWO"}}, 0, 1, {{1, 1}}},
    {"TheSameItemsSomewhereElseStartAfresh", {{"n", "new"}, {"a", "one"}, {"b", "two"}, {"m", "more"}}, 1, 0, {}},
};

class ItemListModelTest : public testing::TestWithParam<ItemsCase> {};

TEST_P(ItemListModelTest, KeepsTheRowsThatGoOn) {
    const ItemsCase& c = GetParam();
    ItemListModel<Named> model([](const Named& item) { return item.key; }, [](const Named& item) { return item.text; });
    // Filled before the spies attach, so they see the second setItems alone.
    model.setItems(kShown);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setItems(c.next);
    EXPECT_EQ(resets.size(), c.resets);
    // rowsInserted carries the parent, the first and the last row; 0 to 0 is one row, hence the +
    // 1. Only the first signal is counted.
    EXPECT_EQ(inserts.isEmpty() ? 0 : inserts.first().at(2).toInt() - inserts.first().at(1).toInt() + 1, c.inserted);
    std::vector<std::pair<int, int>> changed;
    for (const auto& change : changes) changed.emplace_back(change.at(0).toModelIndex().row(), change.at(1).toModelIndex().row());
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(model.items(), c.next);
    EXPECT_EQ(model.index(0, 0).data(Qt::AccessibleTextRole).toString(), c.next.front().text);
}

INSTANTIATE_TEST_SUITE_P(Updates, ItemListModelTest, testing::ValuesIn(kItemCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A header above the first row scrolls with the rows; the first row's taps and targets start below it.
TEST_F(RowListTest, TheHeaderStandsAboveTheFirstRowAndScrollsWithIt) {
    auto* header = new QWidget;
    header->setFixedHeight(120);
    list->setHeader(header);
    settle();
    // Asked without a target key, the list answers the row's own part: 40 high below the header,
    // not 160.
    const QRect first = list->targetRect(0, {});
    EXPECT_EQ(header->geometry().top(), 0);
    EXPECT_EQ(first.top(), 120);
    EXPECT_EQ(first.height(), 40);
    QSignalSpy rows(list.get(), &RowList::rowTapped);
    // 130 is 10 below the header's edge, inside row 0, which spans 120 to 159.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 130));
    EXPECT_EQ(rows.size(), 1);

    list->verticalScrollBar()->setValue(50);
    settle();
    EXPECT_EQ(header->geometry().top(), -50);
    EXPECT_EQ(list->targetRect(0, {}).top(), 70);

    // Growing the header may also shift the scroll position, so what follows compares distances
    // between the parts and not fixed positions.
    header->setFixedHeight(200);
    settle();
    // bottom() is the last pixel inside, hence the - 1: zero means no gap and no overlap.
    EXPECT_EQ(list->targetRect(1, {}).top() - list->targetRect(0, {}).bottom() - 1, 0);
    EXPECT_EQ(list->targetRect(0, {}).top() - header->geometry().top(), 200) << "a taller header moves the rows down";
}

// Before, a header's labels took the list's text colour (the viewport's Base role) for their own:
// black titles on a dark page.
TEST_F(RowListTest, TheHeadersTextKeepsItsOwnColour) {
    auto* header = new QWidget;
    auto* title = plainLabel(QStringLiteral("Orders"), textFont(TextRole::pageTitle), Qt::red);
    (new QVBoxLayout(header))->addWidget(title);
    list->setHeader(header);
    settle();
    // The colour is read after the header is in the list, when the palette inherited from its new
    // parent could have replaced it.
    EXPECT_EQ(title->palette().color(title->foregroundRole()), QColor(Qt::red));
}

// The adapter draws a row exactly as the ListTile widget draws the same data.
TEST(ListTileRowPainterTest, PaintsAsTheListTileWidgetDoes) {
    ActiveTheme::instance().setTheme(lightTheme(), ui::Animate::No);
    updateResponsiveMetrics(MetricsMedia{420, 800, 1});
    const ListTileData data{.leading = ui::Icon::material(u"receipt"), .title = QStringLiteral("Receipts"),
                            .subtitle = QStringLiteral("Twelve this month"), .trailing = QStringLiteral("12")};
    ListTile tile(data);
    const int width = 360;
    tile.resize(width, tile.heightForWidth(width));
    QStringListModel model(QStringList{QStringLiteral("one")});
    const ListTileRowPainter painter([&](const QModelIndex&) { return data; });
    ASSERT_EQ(painter.heightForWidth(model.index(0, 0), width), tile.height());

    QImage painted(tile.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; both images start transparent, so that spots neither
    // side paints compare equal.
    painted.fill(Qt::transparent);
    {
        QPainter on(&painted);
        on.setRenderHint(QPainter::Antialiasing);
        painter.paint(on, tile.rect(), model.index(0, 0), RowPaintState{});
    }
    QImage grabbed(tile.size(), QImage::Format_ARGB32_Premultiplied);
    grabbed.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill the
    // transparent ground and make the images differ.
    tile.render(&grabbed, {}, {}, QWidget::DrawChildren);
    EXPECT_EQ(painted, grabbed);
}

}  // namespace
}  // namespace qm
