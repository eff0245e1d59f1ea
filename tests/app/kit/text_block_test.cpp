#include "app/kit/text_block.h"

#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"

#include <QPainter>

#include "tests/support/text_recorder.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct DirectionCase {
    const char* name;
    Qt::LayoutDirection page;
    const char16_t* text;
    TextOrigin origin;
    int maxLines;
    std::vector<Qt::LayoutDirection> reads;  // each line, from its first letter to its last
};

constexpr auto LTR = Qt::LeftToRight;
constexpr auto RTL = Qt::RightToLeft;

const DirectionCase kDirectionCases[] = {
    {"EnglishOnEnglishPage", LTR, u"Hello there.", TextOrigin::outside, 0, {LTR}},
    {"EnglishOnArabicPage", RTL, u"Hello there.", TextOrigin::outside, 0, {LTR}},
    {"ArabicOnArabicPage", RTL, u"شكرا لكم.", TextOrigin::outside, 0, {RTL}},
    {"ArabicOnEnglishPage", LTR, u"شكرا لكم.", TextOrigin::outside, 0, {RTL}},
    {"EnglishFirstMixedOnArabicPage", RTL, u"Hello مرحبا.", TextOrigin::outside, 0, {LTR}},
    {"ArabicFirstMixedOnEnglishPage", LTR, u"مرحبا Hello.", TextOrigin::outside, 0, {RTL}},
    {"HebrewOnEnglishPage", LTR, u"שלום עולם.", TextOrigin::outside, 0, {RTL}},
    {"DigitsThenEnglishOnArabicPage", RTL, u"2 zones are down.", TextOrigin::outside, 0, {LTR}},
    {"EachParagraphItsOwnWay", LTR, u"Hello there.\nشكرا لكم.", TextOrigin::outside, 0, {LTR, RTL}},
    // The ellipsis of a cut English line ends it on the right, on either page.
    {"CutEnglishOnArabicPage", RTL, u"Hello there, every zone times out since this morning and the app keeps retrying.",
     TextOrigin::outside, 1, {LTR}},
    // The app's own words read in the page's direction, even when a Latin name leads them.
    {"AppWordsOnArabicPage", RTL, u"VPN متصل.", TextOrigin::app, 0, {RTL}},
    {"AppWordsOnEnglishPage", LTR, u"Hello there.", TextOrigin::app, 0, {LTR}},
};

class TextBlockDirectionTest : public testing::TestWithParam<DirectionCase> {
protected:
    void SetUp() override { updateResponsiveMetrics(MetricsMedia{390, 844, 1}); }
};

// Before, outside words took the page's direction: "Hello." showed as ".Hello" on an Arabic page.
TEST_P(TextBlockDirectionTest, WordsReadTheirWayFromThePagesLeadingEdge) {
    const DirectionCase& c = GetParam();
    const QRectF box(20, 10, 300, 200);
    const TextBlock block = layoutText(QString::fromUtf16(c.text), textFont(TextRole::body), box.width(), c.maxLines, c.origin);
    ASSERT_EQ(block.lines.size(), qsizetype(c.reads.size()));
    test::TextRecorder device(QSize(400, 300));
    QPainter painter(&device);
    block.paint(painter, box, Qt::black, c.page);
    painter.end();

    const std::vector<test::PaintedLine> lines = test::paintedLines(device.runs());
    ASSERT_EQ(lines.size(), c.reads.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString& words = block.lines[qsizetype(i)];
        const test::PaintedLine& line = lines[i];
        SCOPED_TRACE(line.shown.toStdString());
        EXPECT_EQ(line.readsLeftToRight(words.front(), words.back()), c.reads[i] == LTR) << "line " << i << " reads the wrong way";
        // Whichever way it reads, a line starts at the page's leading edge.
        if (c.page == LTR) EXPECT_NEAR(line.left, box.left(), 1) << "line " << i;
        else EXPECT_NEAR(line.right, box.right(), 1) << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, TextBlockDirectionTest, testing::ValuesIn(kDirectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
