/*
 * Lays out and paints a message: an icon, up to two lines of text and an optional action label at
 * the far end. Measuring and painting share textWidth() and visibleLines(), so the reported height
 * fits the lines drawn at that width. Drawing the label and testing a click share actionRect() in
 * the same way. Fonts and sizes are taken from the scaled metrics on each call rather than stored.
 */
#include "app/kit/message_bar_content.h"

#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace qm {
namespace {

constexpr int kMaxLines = 2;

QFont fontOf(double pixelSize, QFont::Weight weight) {
    QFont font;
    // setPixelSize() needs a value above 0, hence the floor of 1 after rounding.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

}  // namespace

MessageBarContent::MessageBarContent(ui::Icon icon, QColor foreground, QString text,
                                     std::optional<MessageAction> action, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_foreground(foreground), m_text(std::move(text)), m_action(std::move(action)) {
    setObjectName(QStringLiteral("message-bar-content"));
}

QFont MessageBarContent::textFont() const { return fontOf(scaledFontSize(14), QFont::Medium); }
QFont MessageBarContent::actionFont() const { return fontOf(scaledFontSize12(), QFont::DemiBold); }
double MessageBarContent::iconSize() const { return scaledIconSize(20); }

// What the icon, the label and their gaps leave for the text: at width 320, with an icon of 20,
// gaps of 12 and 8 and a label of 40, it is 240. The result is at least 1, however narrow the bar.
double MessageBarContent::textWidth(double width) const {
    double used = iconSize() + scaledSpacing(12);
    if (m_action) used += scaledSpacing(8) + QFontMetricsF(actionFont()).horizontalAdvance(m_action->label);
    return std::max(1.0, width - used);
}

QStringList MessageBarContent::visibleLines(double width) const {
    const QFont font = textFont();
    QTextLayout layout(m_text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before the line's length is
        // read and before the next createLine() continues from its end.
        line.setLineWidth(width);
        if (lines.size() == kMaxLines - 1) {
            // The last line shown takes the rest of the text and ends in an ellipsis when it overflows.
            lines << QFontMetricsF(font).elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << m_text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int MessageBarContent::heightForWidth(int width) const {
    const double lineHeight = QFontMetricsF(textFont()).height();
    // Counts at least one line, so the height does not depend on the icon alone when there are no
    // lines.
    const double text = std::max<qsizetype>(1, visibleLines(textWidth(width)).size()) * lineHeight;
    return int(std::ceil(std::max(text, iconSize())));
}

QSize MessageBarContent::sizeHint() const { return QSize(320, heightForWidth(320)); }

// The label's box runs over the full height, so clicks above and below the words count too;
// without an action it is empty.
QRectF MessageBarContent::actionRect() const {
    if (!m_action) return {};
    const double w = QFontMetricsF(actionFont()).horizontalAdvance(m_action->label);
    return ui::visualRect(this, QRectF(width() - w, 0, w, height()));
}

void MessageBarContent::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double icon = iconSize();
    ui::paintIcon(p, ui::visualRect(this, QRectF(0, (height() - icon) / 2, icon, icon)), m_icon, m_foreground, icon);

    const double left = icon + scaledSpacing(12);
    const double available = textWidth(width());
    const QFont font = textFont();
    const QStringList lines = visibleLines(available);
    const double lineHeight = QFontMetricsF(font).height();
    // Centres the block of lines: two lines of 17 in a height of 40 start at 3.
    double y = (height() - lines.size() * lineHeight) / 2;
    p.setFont(font);
    p.setPen(m_foreground);
    for (const QString& line : lines) {
        p.drawText(ui::visualRect(this, QRectF(left, y, available, lineHeight)), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    if (m_action) {
        p.setFont(actionFont());
        p.setPen(ui::withOpacity(m_foreground, 0.9));
        p.drawText(actionRect(), Qt::AlignCenter, m_action->label);
    }
}

void MessageBarContent::mouseReleaseEvent(QMouseEvent* event) {
    if (m_action && event->button() == Qt::LeftButton && actionRect().contains(event->position())) {
        event->accept();
        // The click is consumed even when the action has no callback.
        if (m_action->onPressed) m_action->onPressed();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace qm
