/*
 * Drives the code input as a user would, with key presses, pastes and clicks, and reads back the
 * digits shown, the focused box and the signals sent. The fixture shows the input in an active
 * window with the first box focused, since key() and paste() send to whatever widget has the focus
 * at that moment. A test that moves the focus therefore also chooses where the next key lands.
 */
#include "app/account/code_input.h"
#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/clipboard.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace qm {
namespace {

// The six boxes in a shown window, driven by real key events to whichever box has the focus.
class CodeInputTest : public testing::Test {
protected:
    CodeInputTest() {
        updateResponsiveMetrics(MetricsMedia{390, 844, 1});
        input.resize(360, 80);
        input.show();
        QApplication::setActiveWindow(&input);
        input.focusFirst();
        QApplication::processEvents();
    }

    // Gives -1 when the focus is on no box.
    int focused() const { return int(input.boxes().indexOf(qobject_cast<QLineEdit*>(QApplication::focusWidget()))); }
    void key(char c) { QTest::keyClick(QApplication::focusWidget(), c); }
    void paste(const QString& text) {
        ui::Clipboard::setText(text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }
    QString boxes() const {
        QString shown;
        for (QLineEdit* box : input.boxes()) shown += box->text().isEmpty() ? QStringLiteral("_") : box->text();
        return shown;
    }

    // Declared before the spies, which connect to it while they are being built.
    CodeInput input;
    QSignalSpy changed{&input, &CodeInput::codeChanged};
    QSignalSpy completed{&input, &CodeInput::completed};
};

TEST_F(CodeInputTest, TypingMovesOnAndTheSixthDigitCompletesOnce) {
    for (char c : std::string("12a3456")) key(c);
    EXPECT_EQ(boxes(), QStringLiteral("123456")) << "the letter was dropped";
    EXPECT_EQ(focused(), 5);
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.front().front().toString(), QStringLiteral("123456"));
    // Seven keys but six signals: the letter changes no box.
    EXPECT_EQ(changed.size(), 6);
}

TEST_F(CodeInputTest, PasteIntoTheFirstBoxFillsAllAndCompletesOnceWithWhatTheBoxesShow) {
    paste(QStringLiteral("12 34 56"));
    EXPECT_EQ(boxes(), QStringLiteral("123456"));
    EXPECT_EQ(focused(), 5);
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.front().front().toString(), QStringLiteral("123456"));
}

TEST_F(CodeInputTest, PasteIntoTheFourthBoxSpreadsFromTheFirst) {
    input.boxes()[3]->setFocus();
    // The paste starts at box 0 although box 3 has the focus, so 987 fills boxes 0 to 2 and box 3
    // is the first empty one.
    paste(QStringLiteral("987"));
    EXPECT_EQ(boxes(), QStringLiteral("987___"));
    EXPECT_EQ(focused(), 3) << "the first empty box";
    EXPECT_EQ(completed.size(), 0);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.back().front().toString(), QStringLiteral("987"));
}

TEST_F(CodeInputTest, TypingIntoAFilledBoxReplacesItsDigitAndDeletingMovesBack) {
    paste(QStringLiteral("123456"));
    input.boxes()[1]->setFocus();
    // Puts the caret behind the 2 with nothing selected, so the 9 is added to the old digit
    // instead of overwriting a selection.
    input.boxes()[1]->end(false);
    key('9');
    EXPECT_EQ(boxes(), QStringLiteral("193456"));
    EXPECT_EQ(focused(), 2);
    // Typing moved the focus on to box 2, so Backspace removes the 3, not the 9 just typed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(boxes(), QStringLiteral("19_456"));
    EXPECT_EQ(focused(), 1);
    input.clear();
    EXPECT_EQ(boxes(), QStringLiteral("______"));
    EXPECT_EQ(focused(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(focused(), 0) << "deleting in the empty first box stays there";
}

// The input paints the boxes beneath their editors: the focused one in the accent, all of them in
// the error colour while the owner shows a code error.
TEST_F(CodeInputTest, TheFocusedBoxIsOutlinedInTheAccentAndAnErrorOutlinesEveryBox) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    // The sample is one pixel inside the left edge at mid height, taken from a picture of the
    // whole input because the outline is not part of the editor.
    const auto edge = [&](int index) {
        const QRect box = input.boxes()[index]->geometry();
        return input.grab().toImage().pixelColor(box.left() + 1, box.center().y());
    };
    // A margin of 8 per channel allows for an edge pixel slightly blended with its surroundings.
    const auto is = [](const QColor& shown, const QColor& expected) {
        return std::abs(shown.red() - expected.red()) <= 8 && std::abs(shown.green() - expected.green()) <= 8 &&
               std::abs(shown.blue() - expected.blue()) <= 8;
    };
    EXPECT_TRUE(is(edge(0), colors.primary));
    EXPECT_FALSE(is(edge(1), colors.primary)) << "a box without the focus keeps its faint outline";
    // The accent recolours the focused box alone; setHasError below reaches the unfocused ones
    // too.
    input.setAccent(CodeInput::Accent::error);
    EXPECT_TRUE(is(edge(0), colors.error));
    EXPECT_FALSE(is(edge(4), colors.error));
    input.setHasError(true);
    EXPECT_TRUE(is(edge(4), colors.error));
}

// A click near a box's left edge put the caret before its digit, and Backspace then deleted nothing.
TEST_F(CodeInputTest, BackspaceAfterAClickEmptiesTheBoxWhereverTheCaretLands) {
    paste(QStringLiteral("123456"));
    QLineEdit* third = input.boxes()[2];
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(2, third->height() / 2));
    ASSERT_EQ(focused(), 2);
    // A plain line edit deletes nothing on Backspace at position 0, so this must hold for the key
    // below to test anything.
    ASSERT_EQ(third->cursorPosition(), 0) << "the click puts the caret before the digit";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(boxes(), QStringLiteral("12_456"));
    EXPECT_EQ(focused(), 1);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.back().front().toString(), QStringLiteral("12456"));
}

}  // namespace
}  // namespace qm
