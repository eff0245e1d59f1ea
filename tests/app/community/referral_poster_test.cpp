#include "app/community/referral_poster.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace qm {
namespace {

TEST(PosterBonusLine, IsCutAroundItsCount) {
    const struct {
        QString line;
        QString days;
        BonusLineParts expected;
    } rows[] = {
        {u"Using Code for Extra 7 Days Free"_s, u"7"_s, {u"Using Code for Extra "_s, u"7"_s, u" Days Free"_s}},
        {u"コード利用でさらに7日間無料"_s, u"7"_s, {u"コード利用でさらに"_s, u"7"_s, u"日間無料"_s}},
        {u"使用推荐码额外获得12天免费"_s, u"12"_s, {u"使用推荐码额外获得"_s, u"12"_s, u"天免费"_s}},
        {u"12 days"_s, u"12"_s, {{}, u"12"_s, u" days"_s}},
        // An Arabic one day is spelt out: nothing is set apart.
        {u"باستخدام الرمز تحصل على يوم إضافي واحد مجاناً"_s, u"1"_s, {u"باستخدام الرمز تحصل على يوم إضافي واحد مجاناً"_s, {}, {}}},
        {u"Days Free"_s, {}, {u"Days Free"_s, {}, {}}},
    };
    for (const auto& row : rows) EXPECT_EQ(splitBonusLine(row.line, row.days), row.expected) << row.line.toStdString();
}

bool isGrey(QRgb c) {
    return std::abs(qRed(c) - qGreen(c)) < 8 && std::abs(qGreen(c) - qBlue(c)) < 8 && qRed(c) < 220;
}
bool isGreen(QRgb c) { return qGreen(c) - qRed(c) > 30 && qGreen(c) > qBlue(c); }

// The horizontal extent of the grey words and of the green count on the bonus line, the lowest
// line with grey text (the code under it is drawn in green only).
struct BonusLineInk {
    int greyLeft = 1 << 20, greyRight = -1, greenLeft = 1 << 20, greenRight = -1;
};

BonusLineInk bonusLineInk(const QImage& image) {
    int bottom = -1;
    for (int y = image.height() - 1; y >= 0 && bottom < 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isGrey(image.pixel(x, y))) {
                bottom = y;
                break;
            }
        }
    }
    BonusLineInk ink;
    for (int y = std::max(0, bottom - 24); y <= bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (isGrey(c)) {
                ink.greyLeft = std::min(ink.greyLeft, x);
                ink.greyRight = std::max(ink.greyRight, x);
            } else if (isGreen(c)) {
                ink.greenLeft = std::min(ink.greenLeft, x);
                ink.greenRight = std::max(ink.greenRight, x);
            }
        }
    }
    return ink;
}

// The count ends each line here: it follows the words in a left-to-right line and stands at
// their left in a right-to-left one.
TEST(PosterBonusLine, IsDrawnInTheDirectionOfItsLanguage) {
    const struct {
        QString line;
        bool countAtTheLeft;
    } rows[] = {
        {u"Extra free days 7"_s, false},
        {u"يوم إضافي مجاناً 7"_s, true},
    };
    for (const auto& row : rows) {
        const PosterPanel panel({{}, {}, {}, row.line, u"7"_s}, u"https://quillmoor.example/r/AB12"_s);
        const double width = 600;
        QImage image(int(width), int(std::ceil(panel.heightFor(width))), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            panel.paint(painter, width);
        }
        const BonusLineInk ink = bonusLineInk(image);
        ASSERT_GE(ink.greyRight, 0) << row.line.toStdString();
        ASSERT_GE(ink.greenRight, 0) << row.line.toStdString();
        if (row.countAtTheLeft) {
            EXPECT_LT(ink.greenRight, ink.greyLeft) << row.line.toStdString();
        } else {
            EXPECT_GT(ink.greenLeft, ink.greyRight) << row.line.toStdString();
        }
    }
}

}  // namespace
}  // namespace qm
