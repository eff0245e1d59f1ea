#include "app/l10n/bidi_text.h"

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qm {
namespace {

const QString kFsi{QChar(kFirstStrongIsolate)};
const QString kPdi{QChar(kPopDirectionalIsolate)};

TEST(BidiText, IsolatesEachPieceAndLeavesEmptyOnesOut) {
    const struct {
        QStringList pieces;
        QString separator;
        QString expected;
    } rows[] = {
        {{u"2 hours ago"_s}, {}, kFsi + u"2 hours ago"_s + kPdi},
        {{u"١٧‏/١٢‏/٢٠٢٦"_s, u"١٥:٢٢"_s}, u" · "_s, kFsi + u"١٧‏/١٢‏/٢٠٢٦"_s + kPdi + u" · "_s + kFsi + u"١٥:٢٢"_s + kPdi},
        {{u"A$5.00"_s, {}, u"VIP"_s}, u" • "_s, kFsi + u"A$5.00"_s + kPdi + u" • "_s + kFsi + u"VIP"_s + kPdi},
        {{{}, {}}, u" · "_s, {}},
        {{}, u" · "_s, {}},
    };
    for (const auto& row : rows) EXPECT_EQ(joinIsolated(row.pieces, row.separator), row.expected) << row.expected.toStdString();
    EXPECT_EQ(isolated({}), QString());
    EXPECT_EQ(isolated(u"Just now"_s), kFsi + u"Just now"_s + kPdi);
}

// Where each character of `text` lands when the line is laid out right to left.
struct RightToLeftLine {
    explicit RightToLeftLine(const QString& text) : layout(text, QFont()) {
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        line.setLineWidth(1000);
        layout.endLayout();
    }
    // The left edge of the glyph drawn for the character at `position`.
    double leftOf(qsizetype position) const {
        const QList<QGlyphRun> runs = layout.glyphRuns(int(position), 1);
        return runs.isEmpty() ? -1 : runs.first().boundingRect().left();
    }
    QTextLayout layout;
    QTextLine line;
};

// "• 2 hours ago" in an Arabic line: the bullet leads at the right, and the English words keep
// their order to its left instead of reading "hours ago 2 •".
TEST(BidiText, AnIsolatedPhraseKeepsItsOrderInARightToLeftLine) {
    const QString bare = u"• 2 hours ago"_s;
    const RightToLeftLine scrambled(bare);
    EXPECT_GT(scrambled.leftOf(bare.indexOf(u'2')), scrambled.leftOf(bare.indexOf(u'h')));

    const QString text = u"• "_s + isolated(u"2 hours ago"_s);
    const RightToLeftLine kept(text);
    const double two = kept.leftOf(text.indexOf(u'2'));
    const double hours = kept.leftOf(text.indexOf(u'h'));
    const double ago = kept.leftOf(text.indexOf(u'a'));
    const double bullet = kept.leftOf(text.indexOf(u'•'));
    EXPECT_LT(two, hours);
    EXPECT_LT(hours, ago);
    EXPECT_LT(ago, bullet);

    // A date and a time joined in Arabic read date first, at the right.
    const QString line = joinIsolated({u"17/12/2026"_s, u"3:14 PM"_s}, u" · "_s);
    const RightToLeftLine joined(line);
    EXPECT_GT(joined.leftOf(line.indexOf(u"17"_s)), joined.leftOf(line.indexOf(u"PM"_s)));
    EXPECT_LT(joined.leftOf(line.indexOf(u"3:"_s)), joined.leftOf(line.indexOf(u"PM"_s)));
}

}  // namespace
}  // namespace qm
