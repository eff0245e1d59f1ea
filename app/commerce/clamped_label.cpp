/*
 * Shows a text cut to a line limit while keeping the whole of it. m_text holds the full text and
 * the QLabel's own text holds what clamped() leaves at the current width, so a new text, limit or
 * width recomputes the cut from m_text. The size functions measure the same cut text for the
 * layout, and fall back to QLabel's own when no limit is set.
 */
#include "app/commerce/clamped_label.h"

#include "app/shell/kit/active_theme.h"

#include <QTextLayout>

#include <cmath>

namespace qm {

ClampedLabel::ClampedLabel(QString text, QFont font, ColorRole color, QWidget* parent)
    : QLabel(parent), m_text(std::move(text)), m_color(std::move(color)) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(m_text);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ClampedLabel::applyTheme);
    applyTheme();
}

void ClampedLabel::applyTheme() {
    QPalette palette = this->palette();
    // Only this role changes in a copy of the current palette; the label's other colours stay as
    // they were.
    palette.setColor(QPalette::WindowText, m_color(ActiveTheme::instance().theme()));
    setPalette(palette);
}

void ClampedLabel::setMaxLines(int lines) {
    m_maxLines = lines;
    setWordWrap(lines > 0);
    QSizePolicy policy = sizePolicy();
    // Layouts ask heightForWidth only if the size policy carries this flag, so it must follow the
    // line limit along with the word wrap.
    policy.setHeightForWidth(lines > 0);
    setSizePolicy(policy);
    setText(clamped(width()).first);
    updateGeometry();
}

void ClampedLabel::setFullText(QString text) {
    m_text = std::move(text);
    setText(m_maxLines > 0 ? clamped(width()).first : m_text);
    updateGeometry();
}

std::pair<QString, int> ClampedLabel::clamped(int width) const {
    if (m_maxLines <= 0 || width <= 0) return {m_text, 1};
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QString shown;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
        const QString piece = m_text.mid(line.textStart(), line.textLength());
        if (lines == m_maxLines && line.textStart() + line.textLength() < m_text.size()) {
            // Newlines and runs of spaces become single spaces, so the remainder is elided as one
            // line.
            const QString rest = m_text.mid(line.textStart()).simplified();
            shown += QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        shown += piece;
        if (lines == m_maxLines) break;
    }
    layout.endLayout();
    return {shown, std::max(lines, 1)};
}

namespace {

// The height of `text` wrapped at `width` as the label paints it. The text layout's line heights
// come from the fonts each script falls back to, which are taller than the label font's own
// metrics for many scripts.
int paintedHeight(const QFont& font, int width, const QString& text) {
    // The width is at least 1, and the huge height keeps the box from limiting the measurement.
    const QRect box(0, 0, std::max(width, 1), QWIDGETSIZE_MAX);
    return QFontMetrics(font).boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).height();
}

}  // namespace

int ClampedLabel::heightForWidth(int width) const {
    if (m_maxLines <= 0) return QLabel::heightForWidth(width);
    return paintedHeight(font(), width, clamped(width).first) + contentsMargins().top() + contentsMargins().bottom();
}

QSize ClampedLabel::sizeHint() const {
    if (m_maxLines <= 0) return QLabel::sizeHint();
    // Only the first 24 characters set the preferred width, so a long text does not ask for a very
    // wide label.
    const QString start = m_text.left(24);
    return QSize(QFontMetrics(font()).horizontalAdvance(start), paintedHeight(font(), QWIDGETSIZE_MAX, start));
}

QSize ClampedLabel::minimumSizeHint() const {
    if (m_maxLines <= 0) return QLabel::minimumSizeHint();
    // A minimum width of 1 lets the layout narrow the label freely.
    return QSize(1, paintedHeight(font(), QWIDGETSIZE_MAX, m_text.left(24)));
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_maxLines > 0) {
        const QString shown = clamped(width()).first;
        // Setting the text asks for a new layout, so an unchanged cut is left alone to avoid
        // needless passes during resizing.
        if (shown != text()) setText(shown);
    }
}

ClampedLabel::ColorRole ClampedLabel::onSurface() {
    return [](const AppTheme& theme) { return theme.colors.onSurface; };
}

ClampedLabel::ColorRole ClampedLabel::muted() {
    return [](const AppTheme& theme) { return theme.text.secondaryText; };
}

ClampedLabel::ColorRole ClampedLabel::primary() {
    return [](const AppTheme& theme) { return theme.colors.primary; };
}

ClampedLabel::ColorRole ClampedLabel::fixed(QColor color) {
    return [color](const AppTheme&) { return color; };
}

}  // namespace qm
