#include "app/kit/text_block.h"

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <numeric>

namespace qm {

double TextBlock::height() const { return std::accumulate(lineHeights.begin(), lineHeights.end(), 0.0); }

void TextBlock::paint(QPainter& painter, const QRectF& box, const QColor& color, Qt::LayoutDirection direction) const {
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // The page's leading edge as an absolute side: the painter's direction is each line's own.
    const Qt::Alignment leading = Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    double y = box.top();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto line = std::size_t(i);
        painter.setLayoutDirection(line < lineDirections.size() ? lineDirections[line] : direction);
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeights[line]), leading | Qt::AlignVCenter, lines[i]);
        y += lineHeights[line];
    }
    painter.restore();
}

void setUpPaintedHost(QWidget* host) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    host->setSizePolicy(policy);
    QObject::connect(&ActiveTheme::instance(), &ActiveTheme::changed, host, [host] {
        host->updateGeometry();
        host->update();
    });
}

QSize paintedSizeHint(const QWidget& host) {
    const int width = std::max(host.width(), int(scaledSpacing(280)));
    return QSize(width, host.heightForWidth(width));
}

QSize paintedMinimumSizeHint(const QWidget& host) { return QSize(0, host.heightForWidth(std::max(host.width(), 1))); }

namespace {

// The direction of the paragraph `position` lies in, from its first strong letter (left to right
// when it has none, as for a number or an address).
Qt::LayoutDirection paragraphDirection(const QString& text, qsizetype position) {
    const qsizetype start = position > 0 ? text.lastIndexOf(QChar::LineSeparator, position - 1) + 1 : 0;
    const qsizetype end = text.indexOf(QChar::LineSeparator, start);
    const QStringView paragraph = QStringView(text).mid(start, end < 0 ? -1 : end - start);
    return paragraph.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

}  // namespace

TextBlock layoutText(const QString& source, const QFont& font, double width, int maxLines, TextOrigin origin) {
    TextBlock block{font, {}, {}};
    if (source.isEmpty()) return block;
    // A line break in the text starts a new line; left as it is, it would be drawn as a second
    // line inside the first one's height.
    QString text = source;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(maxLines == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        block.lineHeights.push_back(line.height());
        if (origin == TextOrigin::outside) block.lineDirections.push_back(paragraphDirection(text, line.textStart()));
        const bool more = line.textStart() + line.textLength() < text.size() || line.naturalTextWidth() > width;
        if (maxLines > 0 && int(block.lines.size()) + 1 == maxLines && more) {
            const QString rest = text.mid(line.textStart()).simplified();
            block.lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        block.lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return block;
}

}  // namespace qm
