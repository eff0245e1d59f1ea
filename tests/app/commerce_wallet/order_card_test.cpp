/*
 * Paints an order card into a recording device and checks how the product's name is laid out, with
 * no window involved. Each case combines a page direction with a name in a left-to-right or
 * right-to-left script. The text's own script must decide the reading order, while the page
 * decides the side at which the line starts. The test therefore finds the painted line by its
 * first word and checks the two properties separately.
 */
#include "app/commerce/order_card.h"

#include "app/kit/responsive_metrics.h"

#include <QPainter>

#include "tests/support/text_recorder.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct NameCase {
    const char* name;
    Qt::LayoutDirection page;
    const char16_t* product;
    const char16_t* firstWord;
    bool leftToRight;
};

// The names end in a full stop because it has no direction of its own: it lands on the wrong side
// when the paragraph's direction is wrong.
const NameCase kNameCases[] = {
    {"EnglishOnArabicPage", Qt::RightToLeft, u"Monthly plan.", u"Monthly", true},
    {"EnglishOnEnglishPage", Qt::LeftToRight, u"Monthly plan.", u"Monthly", true},
    {"ArabicOnEnglishPage", Qt::LeftToRight, u"خطة شهرية.", u"خطة", false},
    {"ArabicOnArabicPage", Qt::RightToLeft, u"خطة شهرية.", u"خطة", false},
};

class OrderCardNameTest : public testing::TestWithParam<NameCase> {
protected:
    void SetUp() override { updateResponsiveMetrics(MetricsMedia{420, 800, 1}); }
};

// Before, the product's name took the page's direction: "Monthly plan." showed as ".Monthly plan"
// on an Arabic page.
TEST_P(OrderCardNameTest, ProductNameReadsItsOwnWayAtTheLeadingSide) {
    const NameCase& c = GetParam();
    const QString product = QString::fromUtf16(c.product);
    OrderCard::Model model([](const OrderCard::Content& content) { return content.orderId; },
                           [](const OrderCard::Content& content) { return content.orderId; });
    model.setItems({{product, QStringLiteral("2 hours ago"), QStringLiteral("o1"), QStringLiteral("completed"),
                     QStringLiteral("Completed"), QStringLiteral("A$9.99"), {}}});
    const OrderCard card(model, nullptr);
    const QModelIndex row = model.index(0, 0);
    const int width = 360;
    // The card is asked for its height at this width first, so the recorder is just large enough
    // for the whole row.
    const QRect rect(0, 0, width, card.heightForWidth(row, width));
    RowPaintState state;
    state.direction = c.page;
    test::TextRecorder device(rect.size());
    QPainter painter(&device);
    card.paint(painter, rect, row, state);
    // Painting must be finished before the recorded runs are read.
    painter.end();

    const test::PaintedLine line = test::paintedLineWith(device.runs(), QString::fromUtf16(c.firstWord));
    SCOPED_TRACE(line.shown.toStdString());
    ASSERT_FALSE(line.shown.isEmpty()) << "painted";
    // Compares where the first letter and the closing full stop were painted: in "Monthly plan."
    // the M must come left of the stop, even on an Arabic page.
    EXPECT_EQ(line.readsLeftToRight(product.front(), product.back()), c.leftToRight) << "reads its own way";
    EXPECT_EQ(line.inLeftHalf(width), c.page == Qt::LeftToRight) << "starts at the page's leading side";
}

INSTANTIATE_TEST_SUITE_P(Directions, OrderCardNameTest, testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
