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
    painter.setLayoutDirection(direction);
    painter.setFont(font);
    painter.setPen(color);
    double y = box.top();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Qt::AlignLeft follows the painter's direction: the leading edge.
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeights[std::size_t(i)]), Qt::AlignLeft | Qt::AlignVCenter,
                         lines[i]);
        y += lineHeights[std::size_t(i)];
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

TextBlock layoutText(const QString& source, const QFont& font, double width, int maxLines) {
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
