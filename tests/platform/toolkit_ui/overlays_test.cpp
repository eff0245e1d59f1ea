/*
 * Drives sheets, dialogs and message bars through real widgets in a 400 x 800 root and reads back
 * their geometry, results and lifetime. The sheet and dialog tests open an overlay, attach an
 * Outcome to its result, let the entrance run, then act on it by a gesture, a key or a call and
 * let the exit run. The bar tests hand bars to the host and move time past each phase, while the
 * messageBarRect tables check placement as plain arithmetic. Results reach an awaiter through the
 * event loop, so events have to run before a test checks them.
 */
#include "platform/toolkit/ui/message_bar.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/modal_sheet.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QTest>

namespace qm::ui::test {
namespace {

QWidget* fixedContent(int height) {
    auto* w = new QLabel(QStringLiteral("content"));
    w->setFixedHeight(height);
    return w;
}

// Counts completions of an overlay's awaitable and keeps the last value.
struct Outcome {
    int completions = 0;
    QVariant value;
    // Bounds the callback's life: once this object is destroyed, a result that arrives later no
    // longer reaches the captured this. Declared last, it is destroyed before the value the
    // callback writes to.
    QObject context;
    void track(QCoro::Task<QVariant> task) {
        QCoro::connect(std::move(task), &context, [this](QVariant v) {
            ++completions;
            value = std::move(v);
        });
    }
};

class ModalSheetTest : public UiFixture {
protected:
    ModalSheet* openSheet(SheetOptions options = {}) {
        auto* sheet = ModalSheet::open(root.get(), fixedContent(300), options);
        outcome.track(sheet->result());
        advance(Millis(300));
        return sheet;
    }
    Outcome outcome;
};

TEST_F(ModalSheetTest, RisesToItsContentHeightAtTheBottom) {
    auto* sheet = openSheet();
    const QRect panel = sheet->panelRect();
    EXPECT_EQ(panel.bottom() + 1, 800);
    // The content's 300 px plus 4 and twice 22 make a panel of 348 px, from 452 to 800. The
    // content begins 48 px down, at 500, and so reaches the bottom edge of the window.
    EXPECT_EQ(panel.height(), 300 + 4 + 2 * 22);
    EXPECT_EQ(sheet->content()->geometry().top(), panel.top() + 48);
}

// Content as tall as its fixed height says, as a sheet that takes a share of its window.
class FixedHeightContent : public QWidget {
public:
    // A plain QWidget without a layout has no valid size hint, so the fixed height is passed on
    // here. setFixedHeight sets the minimum height, which makes the hint follow each later change.
    QSize sizeHint() const override { return {100, minimumHeight()}; }
};

TEST_F(ModalSheetTest, ContentThatShrinksWhileOpenSitsAtTheBottomAgain) {
    auto* content = new FixedHeightContent;
    content->setFixedHeight(300);
    auto* sheet = ModalSheet::open(root.get(), content);
    advance(Millis(300));
    content->setFixedHeight(120);
    // The new height reaches the sheet through posted events. The panel then becomes 120 + 48 =
    // 168 px tall with its top at 632, and the content's top moves from 500 to 680.
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->content()->geometry().bottom() + 1, 800) << "the content kept its old top and floated up";
    EXPECT_EQ(sheet->panelRect().height(), 120 + 4 + 2 * 22);
}

TEST_F(ModalSheetTest, OptionsGiveOneSheetItsOwnLook) {
    // 760 px is above the usual cap of 720 (90 % of 800), so both the missing handle space and the
    // raised cap show in the height.
    auto* bare = ModalSheet::open(root.get(), fixedContent(760),
                                  {.showDragHandle = false, .background = QColor(Qt::transparent), .maxHeightFraction = 1});
    advance(Millis(300));
    const QRect panel = bare->panelRect();
    EXPECT_EQ(panel.height(), 760) << "no handle space, and not capped at the theme's 90 %";
    EXPECT_EQ(bare->content()->geometry().top(), panel.top());
    const QImage image = root->grab().toImage();
    EXPECT_EQ(image.pixelColor(panel.topLeft() + QPoint(30, 2)), image.pixelColor(QPoint(30, panel.top() - 2)))
        << "a transparent sheet shows the barrier through it";
    bare->close();
    advance(Millis(300));

    EXPECT_EQ(openSheet()->panelRect().height(), 300 + 4 + 2 * 22) << "the next sheet has the theme's look again";
}

struct CloseWay {
    const char* name;
    std::function<void(UiFixture&, ModalSheet*)> act;
};

class SheetCloseTest : public ModalSheetTest, public testing::WithParamInterface<CloseWay> {};

TEST_P(SheetCloseTest, ClosesDismissedAndCompletesOnce) {
    QPointer<ModalSheet> sheet = openSheet();
    GetParam().act(*this, sheet);
    advance(Millis(400));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_FALSE(outcome.value.isValid());
    EXPECT_TRUE(sheet.isNull()) << "gone after its exit animation";
    EXPECT_TRUE(OverlayHost::of(root.get())->modals().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SheetCloseTest,
    testing::Values(
        CloseWay{"dragDownPastHalf",
                 [](UiFixture&, ModalSheet* s) {
                     // The grab point is 10 px into the panel, above the content that starts at
                     // 48. Pulling 250 px passes half of the 348 px panel, which is 174.
                     const QPoint top = s->panelRect().topLeft() + QPoint(200, 10);
                     drag(s, top, top + QPoint(0, 250), 10, nullptr);
                 }},
        CloseWay{"tapOutside", [](UiFixture&, ModalSheet* s) { QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(200, 50)); }},
        CloseWay{"escape", [](UiFixture&, ModalSheet* s) { QTest::keyClick(s, Qt::Key_Escape); }},
        CloseWay{"escapeFromContent", [](UiFixture&, ModalSheet* s) { QTest::keyClick(s->content(), Qt::Key_Escape); }},
        CloseWay{"closeTwice", [](UiFixture&, ModalSheet* s) {
                     // The first call settles the result as an empty value. The second finds the
                     // sheet already closing, so its 42 is dropped and the completion count stays
                     // at 1.
                     s->close();
                     s->close(42);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModalSheetTest, ShortDragSettlesBackAndStaysOpen) {
    auto* sheet = openSheet();
    const QPoint top = sheet->panelRect().topLeft() + QPoint(200, 10);
    const int restingTop = sheet->panelRect().top();
    clock.advance(Millis(200));
    drag(sheet, top, top + QPoint(0, 100), 10, &clock, Millis(50));
    clock.advance(Millis(200));  // the finger rested before lifting: no fling
    advance(Millis(400));
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_EQ(sheet->panelRect().top(), restingTop);
}

TEST_F(ModalSheetTest, FastFlingDownCloses) {
    auto* sheet = openSheet();
    const QPoint top = sheet->panelRect().topLeft() + QPoint(200, 10);
    // 60 px is far less than half the panel; the moves come 16 ms apart, and it is this speed that
    // closes the sheet.
    drag(sheet, top, top + QPoint(0, 60), 3, &clock, Millis(16));
    advance(Millis(400));
    EXPECT_EQ(outcome.completions, 1);
}

TEST_F(ModalSheetTest, ContentClosesWithAValueAndTapsOutsideAreIgnoredWhenNotAllowed) {
    auto* sheet = openSheet({.dismissOnTapOutside = false, .enableDrag = false});
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 50));
    const QPoint top = sheet->panelRect().topLeft() + QPoint(200, 10);
    drag(sheet, top, top + QPoint(0, 300), 10, nullptr);
    advance(Millis(300));
    EXPECT_EQ(outcome.completions, 0);
    ModalOverlay::of(sheet->content())->close(QStringLiteral("picked"));
    advance(Millis(300));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.value.toString(), QStringLiteral("picked"));
}

TEST_F(ModalSheetTest, AwaitingAfterTheSheetIsGoneStillGetsItsValue) {
    auto* sheet = ModalSheet::open(root.get(), fixedContent(100));
    // The task is taken while the sheet still exists but awaited only after its deletion, so the
    // value 7 has to live outside the sheet. Calling result() after the wait would use a dangling
    // pointer.
    auto late = sheet->result();
    sheet->close(7);
    advance(Millis(400));
    Outcome after;
    after.track(std::move(late));
    processEvents();
    EXPECT_EQ(after.completions, 1);
    EXPECT_EQ(after.value.toInt(), 7);
}

TEST_F(ModalSheetTest, AwaiterMayDeleteTheRootOnceTheKeyThatClosedTheSheetIsHandled) {
    auto* sheet = openSheet();
    QObject ctx;
    // Deleting the root also deletes the sheet inside it. If the result were delivered within the
    // key press, the sheet would vanish while its own event was still being handled; delivery
    // through the event loop avoids that.
    QCoro::connect(sheet->result(), &ctx, [this](const QVariant&) { root.reset(); });
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(root) << "the result waits until the key press has been handled";
    processEvents();
    EXPECT_FALSE(root);
    EXPECT_EQ(outcome.completions, 1);
}

class ModalDialogTest : public UiFixture {};

struct DialogWay {
    const char* name;
    std::function<void(ModalDialog*)> act;
    QVariant expected;
};

class DialogCloseTest : public ModalDialogTest, public testing::WithParamInterface<DialogWay> {};

TEST_P(DialogCloseTest, OnCloseHookRunsOnceHoweverItCloses) {
    int hooks = 0;
    QVariant hookValue;
    auto* button = new QPushButton(QStringLiteral("ok"));
    // The hook captures two locals by reference, so the dialog has to close before the test body
    // ends; each way in the table does that.
    auto* dialog = ModalDialog::open(root.get(), button, {.barrierDismissible = true, .onClose = [&](const QVariant& v) {
                                                              ++hooks;
                                                              hookValue = v;
                                                          }});
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog] { dialog->close(true); });
    Outcome outcome;
    outcome.track(dialog->result());
    advance(Millis(200));
    GetParam().act(dialog);
    advance(Millis(300));
    // The count is needed beside the value: hookValue starts out invalid, so a hook that never ran
    // would look like a close without an answer.
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(hookValue, GetParam().expected);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DialogCloseTest,
    testing::Values(
        DialogWay{"button", [](ModalDialog* d) { QTest::mouseClick(static_cast<QPushButton*>(d->content()), Qt::LeftButton); }, true},
        DialogWay{"barrierTap", [](ModalDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5)); }, {}},
        DialogWay{"escape", [](ModalDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, {}},
        DialogWay{"rootGoes", [](ModalDialog* d) { delete d; }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModalDialogTest, BarrierTapOnANonDismissibleDialogDoesNothing) {
    auto* dialog = ModalDialog::open(root.get(), fixedContent(100), {.barrierDismissible = false, .onClose = {}});
    // This local goes out of scope while the dialog is still open. Its context then drops the
    // callback, so the later teardown of the root cannot write to a dead object.
    Outcome outcome;
    outcome.track(dialog->result());
    advance(Millis(200));
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    advance(Millis(200));
    EXPECT_EQ(outcome.completions, 0);
}

class MessageBarHostTest : public UiFixture {
protected:
    MessageBarHost* host() { return OverlayHost::of(root.get())->messageBars(); }
    // The bar starts without a parent. After show() the host governs its life and deletes it once
    // it has left or is dropped from the queue, so a test that looks at it later keeps a QPointer.
    MessageBar* bar(const QString& text, Millis duration) {
        auto* b = new MessageBar(new QLabel(text), Qt::darkGreen, duration);
        b->setObjectName(text);
        return b;
    }
};

TEST_F(MessageBarHostTest, ShowsFloatingAboveTheBottomAndLeavesAfterItsDuration) {
    QPointer<MessageBar> b = bar(QStringLiteral("one"), Millis(1500));
    host()->show(b);
    advance(Millis(300));
    ASSERT_EQ(host()->current(), b);
    EXPECT_EQ(b->geometry().bottom() + 1, 800 - 10);
    EXPECT_EQ(b->geometry().left(), 15);
    // 1600 ms have now passed for a duration of 1500, so the bar is no longer current, yet it may
    // still exist while it leaves. Another 200 ms cover the rest of the exit and the deletion.
    advance(Millis(1300));
    EXPECT_EQ(host()->current(), nullptr) << "leaving once its 1.5 s are up";
    advance(Millis(200));
    EXPECT_TRUE(b.isNull());
}

// Before, a bar lay over the tab bar's labels and over a link under a form.
TEST_F(MessageBarHostTest, RisesAboveAWidgetItMustKeepClearOfWhileThatWidgetShows) {
    auto* tabs = new QWidget(root.get());
    tabs->setGeometry(0, 720, 400, 80);
    keepClearOfMessageBars(tabs);
    tabs->show();
    QPointer<MessageBar> b = bar(QStringLiteral("one"), Millis(2500));
    host()->show(b);
    advance(Millis(300));
    EXPECT_FALSE(b->geometry().intersects(tabs->geometry()));
    EXPECT_EQ(b->geometry().bottom() + 1, 720 - 10) << "the bottom margin above the tab bar";
    tabs->hide();
    root->resize(400, 801);
    advance(Millis(50));
    EXPECT_EQ(b->geometry().bottom() + 1, 801 - 10) << "a hidden widget takes no room";
}

// Before, at a small window a bar lay over the fields, tiles and buttons of the page under it.
TEST_F(MessageBarHostTest, MovesOffTheControlsInItsUsualPlaceAndKeepsThatPlaceWhenFree) {
    // The scroll area fills the window and lies under everything; if it counted as a control, no
    // free place would be left.
    auto* page = new QScrollArea(root.get());
    page->setGeometry(root->rect());
    auto* field = new QLineEdit(root.get());
    field->setGeometry(20, 740, 360, 40);
    auto* tile = new QWidget(root.get());
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->setGeometry(20, 650, 360, 90);
    for (QWidget* w : std::initializer_list<QWidget*>{page, field, tile}) w->show();

    // The bar's content is itself a button. If it counted as a control, the bar would have to
    // avoid the very place it stands in.
    QPointer<MessageBar> b = new MessageBar(new QPushButton(QStringLiteral("undo")), Qt::darkGreen, Millis(2500));
    host()->show(b);
    advance(Millis(300));
    EXPECT_FALSE(b->geometry().intersects(field->geometry()));
    EXPECT_FALSE(b->geometry().intersects(tile->geometry())) << "a surface that takes the focus takes taps";
    EXPECT_EQ(b->geometry().bottom() + 1, 650 - 10) << "the nearest free place, a margin above the controls";

    field->hide();
    tile->hide();
    root->resize(400, 801);
    advance(Millis(50));
    EXPECT_EQ(b->geometry().bottom() + 1, 801 - 10) << "the usual place once it is free; the page and the bar's own button take no room";

    auto* later = new QPushButton(QStringLiteral("next"), root.get());
    later->setGeometry(20, 740, 360, 40);
    later->show();
    processEvents();
    EXPECT_FALSE(b->geometry().intersects(later->geometry())) << "a control that appears under a shown bar moves it";
}

TEST(MessageBarRect, UsualPlaceUnlessItCoversAControlThenTheNearestFreeOne) {
    // The outer margins are already taken off a 400 x 800 window. The bar is as wide as the area,
    // so in these cases it can only move up or down.
    const QRectF area(10, 0, 380, 790);
    const QSizeF size(380, 50);
    const QRectF tabBar(0, 720, 400, 80);
    const struct {
        const char* name;
        // These outrank the controls: in the last case the bar keeps to 720 - 10 = 710, above the
        // tab bar, although it covers a control there.
        QList<QRectF> keepClear;
        // A gap of 100 px between controls holds the 50 px bar with its margins, so from 100 to
        // 200 the bottom is 190. A gap of 60, from 400 to 460, does not, and the spare 10 px are
        // halved: 400 + 5 + 50 = 455.
        QList<QRectF> controls;
        double expectedBottom;
    } cases[] = {
        {"nothing marked", {}, {}, 790},
        {"tab bar at the bottom", {tabBar}, {}, 710},
        {"link above the tab bar with room between", {tabBar, QRectF(150, 600, 100, 20)}, {}, 710},
        {"link just above the tab bar", {tabBar, QRectF(150, 680, 100, 20)}, {}, 670},
        {"a widget off to the side of the bar's place still counts", {QRectF(380, 760, 20, 20)}, {}, 750},
        {"no free place: the bottom", {QRectF(0, 30, 400, 770)}, {}, 790},
        {"controls away from the usual place leave it", {tabBar}, {QRectF(20, 100, 360, 400)}, 710},
        {"a button in the usual place: above it", {}, {QRectF(100, 700, 200, 60)}, 690},
        {"a button just above the tab bar: above both", {tabBar}, {QRectF(100, 640, 200, 60)}, 630},
        {"controls fill the lower half: above them", {}, {QRectF(20, 300, 360, 490)}, 290},
        {"a free gap between controls", {}, {QRectF(20, 0, 360, 100), QRectF(20, 200, 360, 590)}, 190},
        {"controls fill all but the top: a margin above them", {}, {QRectF(20, 70, 360, 720)}, 60},
        {"a gap between controls too low for both margins: centred in it", {}, {QRectF(20, 0, 360, 400), QRectF(20, 460, 360, 330)}, 455},
        {"no place free of controls: the fewest covered",
         {},
         {QRectF(0, 0, 400, 740), QRectF(10, 750, 100, 40), QRectF(200, 750, 100, 40)},
         740},
        {"a marked widget outweighs every control", {tabBar}, {QRectF(0, 0, 400, 710)}, 710},
    };
    for (const auto& c : cases) {
        const QRectF bar = messageBarRect(area, size, c.keepClear, c.controls, 10);
        EXPECT_DOUBLE_EQ(bar.bottom(), c.expectedBottom) << c.name;
        EXPECT_DOUBLE_EQ(bar.left(), 10) << c.name;
        EXPECT_DOUBLE_EQ(bar.height(), 50) << c.name;
    }
}

// Before, in a wide window a bar could only move up and down, and rested over a tall control.
TEST(MessageBarRect, MovesBesideAControlWhenThatIsNearerThanAboveIt) {
    const QRectF area(0, 0, 1000, 800);
    const QSizeF size(400, 50);
    const struct {
        const char* name;
        QList<QRectF> controls;
        // The usual place is x 300, y 750, and the nearest free one wins. Beside the tall control
        // means 550 + 10 = 560, a move of 260 px, while above it means y 240, a move of 510. Left
        // of the right-hand control is 650 - 10 - 400 = 240.
        QPointF expectedTopLeft;
    } cases[] = {
        {"a tall control in the middle: beside it", {QRectF(350, 300, 200, 500)}, {560, 750}},
        {"a short control: above it is nearer", {QRectF(400, 720, 200, 80)}, {300, 660}},
        {"a control on the right: to its left", {QRectF(650, 0, 350, 800)}, {240, 750}},
    };
    for (const auto& c : cases) {
        const QRectF bar = messageBarRect(area, size, {}, c.controls, 10);
        EXPECT_EQ(bar.topLeft(), c.expectedTopLeft) << c.name;
        EXPECT_FALSE(bar.intersects(c.controls.first())) << c.name;
    }
}

// Before, on a page with no free place a bar rested over a control (a sign-in card), and a poster
// held for its action was no control to the bar.
TEST_F(MessageBarHostTest, WithNoFreePlaceThePagesGiveTheBarABandUntilItHasLeft) {
    auto* layout = new QVBoxLayout(root.get());
    // Without margins the card covers the window from edge to edge, which leaves the bar no free
    // place. They also give the last check a known state to return to.
    layout->setContentsMargins(0, 0, 0, 0);
    // A poster held down to save it: it takes presses, not the focus.
    auto* card = new QWidget;
    setPressTarget(card, true);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(card);
    card->show();
    processEvents();
    ASSERT_EQ(card->height(), 800);

    QPointer<MessageBar> b = bar(QStringLiteral("one"), Millis(1500));
    host()->show(b);
    advance(Millis(300));
    EXPECT_FALSE(b->geometry().intersects(card->geometry())) << "the card gave up the band";
    EXPECT_EQ(b->geometry().bottom() + 1, 800 - 10) << "the bar rests a margin above the bottom";
    EXPECT_EQ(card->geometry().bottom() + 1, b->geometry().top() - 5) << "half a margin above the bar";

    advance(Millis(1500));
    EXPECT_TRUE(b.isNull());
    processEvents();
    EXPECT_EQ(card->height(), 800) << "the band is given back once the bar has left";
    EXPECT_EQ(layout->contentsMargins(), QMargins());
}

TEST_F(MessageBarHostTest, ClearDismissesTheCurrentBarAndTheNextEntersAfterTheExit) {
    QPointer<MessageBar> first = bar(QStringLiteral("first"), Millis(2500));
    host()->show(first);
    advance(Millis(100));
    QPointer<MessageBar> queued = bar(QStringLiteral("queued"), Millis(2500));
    host()->show(queued);
    // clear() treats the two bars differently: the waiting one is deleted at once, the shown one
    // plays its exit first. The next bar waits for that, so no bar is current in between.
    host()->clear();
    auto* second = bar(QStringLiteral("second"), Millis(2500));
    host()->show(second);
    EXPECT_TRUE(queued.isNull()) << "a cleared queue drops waiting bars";
    EXPECT_EQ(host()->current(), nullptr);
    advance(Millis(160));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(host()->current(), second);
}


TEST_F(MessageBarHostTest, ABarWithItsOwnRadiusDrawsItsCornersWithIt) {
    const struct {
        const char* name;
        std::optional<double> radius;
        bool cornerFilled;
    } cases[] = {{"theme's radius", std::nullopt, false}, {"own square corners", 0.0, true}};
    for (const auto& c : cases) {
        MessageBar b(new QLabel(QStringLiteral("x")), Qt::darkGreen, Millis(1000), c.radius);
        b.resize(200, 60);
        QImage image(b.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the corners as the transparent fill
        // unless the bar itself paints them.
        b.render(&image, {}, {}, QWidget::DrawChildren);
        EXPECT_EQ(image.pixelColor(1, 1) == QColor(Qt::darkGreen), c.cornerFilled) << c.name;
        // The centre shows that the bar was painted at all; without this, an empty image would
        // pass the rounded case.
        EXPECT_EQ(image.pixelColor(100, 30), QColor(Qt::darkGreen)) << c.name;
    }
}

}  // namespace
}  // namespace qm::ui::test
