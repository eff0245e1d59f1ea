/*
 * Draws plain text itself, wrapped and cut at a maximum number of lines. One function breaks the
 * text into lines for a given width, and both the height asked of the layout and the painting go
 * through it, so the space reserved fits what is drawn. Nothing is cached: the lines are worked
 * out again on each call.
 */
#include "app/community/clamped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace qm {

// At least one line is enforced because linesFor() cuts at index maxLines - 1; with 0 that index
// would never be met and the text would run on uncut.
ClampedText::ClampedText(QString text, QFont font, QColor color, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_color(std::move(color)), m_maxLines(std::max(1, maxLines)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(m_text);
}

void ClampedText::setText(const QString& text) {
    if (std::exchange(m_text, text) == text) return;
    setAccessibleName(text);
    // The text decides the height, so the layout has to ask again. A new colour needs only a
    // repaint.
    updateGeometry();
    update();
}

void ClampedText::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ClampedText::setFont(const QFont& font) {
    m_font = font;
    updateGeometry();
    update();
}

QStringList ClampedText::linesFor(double width) const {
    QStringList lines;
    const QFontMetricsF metrics(m_font);
    // Line breaks in the text start new lines, as a wrapped label would show them.
    QString flat = m_text;
    // QTextLayout breaks at the line separator, not at '\n'. Swapping one character for one keeps
    // the positions of the lines valid as indexes into this string.
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        // The last allowed line takes all the remaining text, not just what the layout fitted in,
        // so that elidedText() can see the overflow and add the ellipsis. Breaks in the rest
        // become blanks to keep it on one line.
        if (lines.size() == m_maxLines - 1) {
            const QString rest = flat.mid(line.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
    }
    layout.endLayout();
    return lines;
}

int ClampedText::heightForWidth(int width) const {
    const qsizetype lines = std::max<qsizetype>(1, linesFor(width).size());
    return int(std::ceil(QFontMetricsF(m_font).lineSpacing() * double(lines)));
}

QSize ClampedText::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    // Asks for the width of the unwrapped text, up to 400, and one line of height;
    // heightForWidth() gives the real height.
    return QSize(int(std::ceil(std::min(metrics.horizontalAdvance(m_text), 400.0))), int(std::ceil(metrics.lineSpacing())));
}

QSize ClampedText::minimumSizeHint() const { return QSize(0, int(std::ceil(QFontMetricsF(m_font).lineSpacing()))); }

void ClampedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_color);
    const double lineHeight = QFontMetricsF(m_font).lineSpacing();
    const Qt::Alignment horizontal = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    double y = 0;
    for (const QString& line : linesFor(width())) {
        p.drawText(QRectF(0, y, width(), lineHeight), horizontal | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

}  // namespace qm
