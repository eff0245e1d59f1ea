/*
 * Checks the input widgets by what a user would do and see: formatters are run on text edits,
 * widgets get key presses and clicks, and some are rendered to an image whose pixels are
 * inspected. Apart from the formatter table, the tests share UiFixture, so geometry and colours
 * follow from plainStyles() and animations move only with the virtual clock. Pixel checks first
 * let animations end, or keep the widget at rest, and then look in areas derived from those
 * styles.
 */
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/form.h"
#include "platform/toolkit/ui/input_formatter.h"
#include "platform/toolkit/ui/switch_button.h"
#include "platform/toolkit/ui/text_field.h"
#include "support/render.h"
#include "ui_fixture.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace qm::ui::test {
namespace {

// The old text is what the field held before the edit and the new text is what the edit would
// leave; both are UTF-8.
struct FormatCase {
    const char* name;
    std::vector<InputFormatter> chain;
    const char* oldText;
    const char* newText;
    const char* expected;
};

class FormatterTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatterTest, KeepsWhatTheChainAllows) {
    const auto& c = GetParam();
    EXPECT_EQ(applyFormatters(c.chain, QString::fromUtf8(c.oldText), QString::fromUtf8(c.newText)),
              QString::fromUtf8(c.expected));
}

// Order counts in codeChainInOrder: "ab-cd9" becomes "abcd9", then "ABCD9", then "ABCD". With
// upperCase() first, the lower-case pattern would leave only "9". The two limit cases differ in
// the old text: a full field keeps what it has, while one with room takes the paste up to the
// limit.
INSTANTIATE_TEST_SUITE_P(
    Chains, FormatterTest,
    testing::Values(
        FormatCase{"digitsDropLetters", {digitsOnly()}, "12", "12a3", "123"},
        FormatCase{"digitsDropOtherScripts", {digitsOnly()}, "", "٣4", "4"},
        FormatCase{"patternKeepsAllowed", {allowPattern(QRegularExpression(QStringLiteral("[A-Za-z0-9]")))}, "", "ab-c 1!", "abc1"},
        FormatCase{"limitRefusesTypingPastIt", {lengthLimit(6)}, "123456", "1234567", "123456"},
        FormatCase{"limitCutsAPaste", {lengthLimit(6)}, "12", "123456789", "123456"},
        FormatCase{"upperCase", {upperCase()}, "", "ab1", "AB1"},
        FormatCase{"codeChainInOrder", {allowPattern(QRegularExpression(QStringLiteral("[a-z0-9]"))), upperCase(), lengthLimit(4)}, "", "ab-cd9", "ABCD"},
        FormatCase{"emptyChainKeepsAll", {}, "x", "x y", "x y"}),
    [](const auto& info) { return std::string(info.param.name); });

class WidgetTest : public UiFixture {};

TEST_F(WidgetTest, TypedTextPassesTheFieldsFormatters) {
    TextField field(root.get());
    field.setFormatters({digitsOnly(), lengthLimit(6)});
    field.show();
    // Keys arrive one at a time, so each passes the chain on its own: a and b are dropped, and 7
    // is refused once six digits are in.
    QTest::keyClicks(field.editor(), QStringLiteral("12ab34567"));
    EXPECT_EQ(field.text(), QStringLiteral("123456"));
}

TEST_F(WidgetTest, FormValidateChecksEveryFieldAndShowsEachError) {
    Form form(root.get());
    auto* layout = new QVBoxLayout(&form);
    auto required = [](const QString& v) -> std::optional<QString> {
        if (v.isEmpty()) return QStringLiteral("required");
        return std::nullopt;
    };
    // The fields are made without a parent; adding them to the layout hands them to the form,
    // which then deletes them.
    auto* name = new TextField;
    name->setValidator(required);
    auto* code = new TextField;
    code->setValidator([](const QString& v) -> std::optional<QString> {
        if (v.size() != 6) return QStringLiteral("six digits");
        return std::nullopt;
    });
    // Has no validator, so it must pass even when empty.
    auto* free = new TextField;
    layout->addWidget(name);
    layout->addWidget(code);
    layout->addWidget(free);
    form.show();
    QSignalSpy submitted(&form, &Form::submitted);

    EXPECT_FALSE(form.validate());
    EXPECT_EQ(name->errorText(), QStringLiteral("required"));
    EXPECT_EQ(code->errorText(), QStringLiteral("six digits")) << "checking does not stop at the first failure";
    EXPECT_TRUE(free->errorText().isEmpty());
    // Return in a field asks the form to submit, which validates first; with errors left, no
    // signal may come.
    QTest::keyClick(code->editor(), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 0);

    name->setText(QStringLiteral("Ann"));
    code->setText(QStringLiteral("123456"));
    QTest::keyClick(code->editor(), Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_TRUE(name->errorText().isEmpty()) << "a passing field clears its old error";
}

// The floating label sits centred on the top border; its upper half was once cut off.
TEST_F(WidgetTest, FloatingLabelIsDrawnWhole) {
    TextField field(root.get());
    field.setLabel(QStringLiteral("Email HTEF"));
    field.setText(QStringLiteral("ann@example.test"));
    field.resize(300, field.sizeHint().height());
    field.show();
    // More than the 150 ms the style gives the label to move, so the picture shows it at its end
    // position.
    clock.advance(Millis(500));
    const QImage image = qm::test::render(field, QStringLiteral("text-field-floating-label"));
    // Rows that hold the label's dark glyph pixels, over the label's first letters.
    const auto darkRow = [&](int y) {
        // Starts at the content padding of 16, where the label's first letters are.
        for (int x = 16; x < 40; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The label's dark grey has a lightness of 128 and its focused blue 127; the
            // near-white fill lies far above 170.
            if (c.alpha() > 128 && c.lightness() < 170) return true;
        }
        return false;
    };
    ASSERT_GT(image.height(), 4);
    EXPECT_FALSE(darkRow(0)) << "the label runs over the top edge";
    int labelRows = 0;
    // Each row adds 0 or 1.
    for (int y = 0; y < image.height() / 2; ++y) labelRows += darkRow(y);
    EXPECT_GE(labelRows, 5) << "too little of the floating label is drawn";
    EXPECT_GT(field.editor()->geometry().top(), 15) << "the text sits where the label needs room";
}

TEST_F(WidgetTest, ObscuredFieldTogglesByItsEyeAtTheTrailingEnd) {
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        TextField field(root.get());
        field.setLayoutDirection(direction);
        field.resize(300, field.sizeHint().height());
        field.setObscured(Obscure::Yes);
        field.show();
        EXPECT_TRUE(field.isObscured());
        const bool rtl = direction == Qt::RightToLeft;
        // Ten pixels in from the trailing edge, which is x = 290 from left to right and x = 10
        // from right to left.
        const QPoint eye(rtl ? 10 : field.width() - 10, field.height() / 2);
        EXPECT_FALSE(field.editor()->geometry().contains(eye)) << "the text runs clear of the eye; rtl " << rtl;
        // The counterpart near the leading edge, 30 or 270, has to belong to the editor, so the
        // space is given up on one side only.
        EXPECT_TRUE(field.editor()->geometry().contains(QPoint(rtl ? field.width() - 30 : 30, eye.y()))) << rtl;
        // Sent to the field, not the editor, since the eye lies outside the editor's area.
        QTest::mouseClick(&field, Qt::LeftButton, {}, eye);
        EXPECT_FALSE(field.isObscured()) << rtl;
        QTest::mouseClick(&field, Qt::LeftButton, {}, eye);
        EXPECT_TRUE(field.isObscured()) << rtl;
    }
}

TEST_F(WidgetTest, LeadingIconIsDrawnAtTheLeadingEndAndTextAndLabelStartAfterIt) {
    // Without the font there is no glyph to look for, so the pixel counts below would say nothing
    // about the layout.
    ASSERT_TRUE(isIconFontAvailable(IconFamily::material));
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        TextField field(root.get());
        field.setLayoutDirection(direction);
        field.setLabel(QStringLiteral("Email"));
        field.setLeadingIcon(Icon::material(u"mail"));
        field.resize(300, field.sizeHint().height());
        field.show();
        // The label is wanted at rest over the text's place, so the field must be empty and
        // without focus.
        field.editor()->clearFocus();
        // Dark pixels in columns counted from the leading edge: padding 16, icon 20, gap 12.
        const auto inkBetween = [&](const QImage& image, int from, int to, int top, int bottom) {
            int ink = 0;
            for (int x = from; x < to; ++x) {
                for (int y = top; y < bottom; ++y) {
                    // Mirrors the column for right to left: in a 300 pixel image, 16 from the
                    // leading edge is x = 283. One set of bounds then serves both directions.
                    const QColor c = image.pixelColor(rtl ? image.width() - 1 - x : x, y);
                    ink += c.alpha() > 128 && c.lightness() < 170;
                }
            }
            return ink;
        };
        const QRect editor = field.editor()->geometry();
        // A band of 16 rows around the middle of the text line keeps the top and bottom borders
        // out of the count.
        const int top = editor.center().y() - 8;
        const int bottom = editor.center().y() + 8;

        const QImage resting = qm::test::render(field, rtl ? QStringLiteral("text-field-leading-icon-rtl")
                                                           : QStringLiteral("text-field-leading-icon-ltr"));
        EXPECT_EQ(inkBetween(resting, 4, 15, top, bottom), 0) << "nothing before the icon; rtl " << rtl;
        EXPECT_GT(inkBetween(resting, 16, 36, top, bottom), 10) << "the icon; rtl " << rtl;
        // The icon ends at 16 + 20 = 36 and the text starts at 48; the range stays a little inside
        // that gap to allow for soft glyph edges.
        EXPECT_EQ(inkBetween(resting, 38, 47, top, bottom), 0) << "the resting label keeps clear; rtl " << rtl;
        EXPECT_GT(inkBetween(resting, 48, 90, top, bottom), 10) << "the resting label; rtl " << rtl;

        // Text in the layout's own direction, so that it starts at the leading end.
        field.setText(rtl ? QStringLiteral("مرحبا بكم") : QStringLiteral("ann@example.test"));
        clock.advance(Millis(500));
        const QImage typed = qm::test::render(field);
        // QRect::right() is the last column inside, hence the extra 1: a right edge of 251 in a
        // width of 300 gives 299 - 251 = 48. The rectangle was read before the text was set.
        EXPECT_EQ(rtl ? field.width() - 1 - editor.right() : editor.left(), 48) << rtl;
        EXPECT_GT(inkBetween(typed, 16, 36, top, bottom), 10) << "the icon; rtl " << rtl;
        EXPECT_EQ(inkBetween(typed, 38, 47, top, bottom), 0) << "the text keeps clear; rtl " << rtl;
        EXPECT_GT(inkBetween(typed, 48, 90, top, bottom), 10) << "the text; rtl " << rtl;
        // The floating label, on the top border above the text's start.
        EXPECT_EQ(inkBetween(typed, 4, 47, 0, editor.top() - 8), 0) << rtl;
        // The strip ends 8 pixels above the editor, so the typed text is not counted as label.
        EXPECT_GT(inkBetween(typed, 48, 90, 0, editor.top() - 8), 5) << "the floating label; rtl " << rtl;
    }
}

TEST_F(WidgetTest, ButtonClicksOnlyWhileEnabledAndDrawsItsStyle) {
    Button button(ButtonKind::filled, QStringLiteral("Go"), root.get());
    button.resize(button.sizeHint());
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    button.show();
    EXPECT_GE(button.sizeHint().height(), 48);
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Two clicks were sent, and the one on the disabled button must not count.
    EXPECT_EQ(clicks.count(), 1);
    // Enabled again before drawing, as a disabled button has a background of its own.
    button.setEnabled(true);
    const QImage image = qm::test::render(button, QStringLiteral("button-filled"));
    // Three pixels below the top in the middle: away from the rounded corners and above the text.
    EXPECT_EQ(image.pixelColor(image.width() / 2, 3), QColor(0x12, 0x69, 0xE8));
}

TEST_F(WidgetTest, SwitchSlidesWhenTappedAndJumpsWithoutAnimation) {
    SwitchButton sw(root.get());
    sw.resize(sw.sizeHint());
    sw.show();
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_TRUE(sw.isSelected()) << "the state flips at once";
    // Four frames of 16 ms, less than half of the style's 150 ms, so the knob must be on its way.
    // The next 150 ms take the total to 214, past the end.
    advance(Millis(64));
    EXPECT_GT(sw.position(), 0.0);
    EXPECT_LT(sw.position(), 1.0);
    advance(Millis(150));
    EXPECT_EQ(sw.position(), 1.0);
    // No time passes before the check, so only a jump can give 0.
    sw.setSelected(false, Animate::No);
    EXPECT_EQ(sw.position(), 0.0);
}

}  // namespace
}  // namespace qm::ui::test
