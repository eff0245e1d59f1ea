/*
 * A label that recolours itself with the theme and can cut its text to a number of lines. m_text
 * holds the whole text given to the constructor or setFullText, while QLabel holds what is shown;
 * with a line limit, clamped() derives the second from the first for a given width. Resizing cuts
 * again, and the size methods measure the cut text or a short sample. The colour is kept as a
 * function of the theme and evaluated anew on each theme change.
 */
#include "app/kit/text.h"

#include "app/kit/active_theme.h"
#include "platform/toolkit/ui/lerp.h"

#include <QTextLayout>

#include <cmath>

namespace qm {

Text::Text(QString text, QFont font, ColorOf color, QWidget* parent)
    : QLabel(parent), m_text(std::move(text)), m_color(std::move(color)) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(m_text);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &Text::applyTheme);
    applyTheme();
}

Text::Text(QString text, TextRole role, ColorOf color, QWidget* parent)
    : Text(std::move(text), textFont(role), std::move(color), parent) {}

void Text::setColor(ColorOf color) {
    m_color = std::move(color);
    applyTheme();
}

void Text::applyTheme() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color(ActiveTheme::instance().theme()));
    setPalette(palette);
}

// A limit of 0 turns wrapping off and shows the whole text again, because clamped() then returns
// it uncut.
void Text::setMaxLines(int lines) {
    m_maxLines = lines;
    setWordWrap(lines > 0);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(lines > 0);
    setSizePolicy(policy);
    setText(clamped(width()).first);
    updateGeometry();
}

void Text::setFullText(QString text) {
    m_text = std::move(text);
    setText(m_maxLines > 0 ? clamped(width()).first : m_text);
    updateGeometry();
}

// Lays the text out line by line and stops at the limit. Without a limit or a usable width it
// returns the whole text and a count of 1.
std::pair<QString, int> Text::clamped(int width) const {
    if (m_maxLines <= 0 || width <= 0) return {m_text, 1};
    QTextLayout layout(m_text, font());
    QTextOption option;
    // A word wider than the label is broken inside, so text without spaces wraps as well.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QString shown;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line's text length is read, as it decides where the
        // line ends.
        line.setLineWidth(width);
        ++lines;
        const QString piece = m_text.mid(line.textStart(), line.textLength());
        // When text remains after the last permitted line, everything from that line's start is
        // elided as one line. With a limit of 2, lines of 40 and 100 characters, characters 40 to
        // 99 are cut to the width; a text of 80 ends without an ellipsis.
        if (lines == m_maxLines && line.textStart() + line.textLength() < m_text.size()) {
            const QString rest = m_text.mid(line.textStart()).simplified();
            shown += QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        shown += piece;
        if (lines == m_maxLines) break;
    }
    layout.endLayout();
    // Empty text may give no line, yet it counts as one.
    return {shown, std::max(lines, 1)};
}

namespace {

// The height of `text` wrapped at `width` as the label paints it. The text layout's line heights
// come from the fonts each script falls back to, which are taller than the label font's own
// metrics for many scripts.
int paintedHeight(const QFont& font, int width, const QString& text) {
    const QRect box(0, 0, std::max(width, 1), QWIDGETSIZE_MAX);
    return QFontMetrics(font).boundingRect(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text).height();
}

}  // namespace

// Cuts for the width asked about, which may differ from the current one, so the height matches the
// text that resizeEvent will show there.
int Text::heightForWidth(int width) const {
    if (m_maxLines <= 0) return QLabel::heightForWidth(width);
    return paintedHeight(font(), width, clamped(width).first) + contentsMargins().top() + contentsMargins().bottom();
}

// With a line limit, the first 24 characters set the preferred width and a height of one line, so
// a long text does not ask for its full length.
QSize Text::sizeHint() const {
    if (m_maxLines <= 0) return QLabel::sizeHint();
    const QString start = m_text.left(24);
    return QSize(QFontMetrics(font()).horizontalAdvance(start), paintedHeight(font(), QWIDGETSIZE_MAX, start));
}

QSize Text::minimumSizeHint() const {
    if (m_maxLines <= 0) return QLabel::minimumSizeHint();
    // A minimum width of 1 lets a layout narrow the label as far as it needs to.
    return QSize(1, paintedHeight(font(), QWIDGETSIZE_MAX, m_text.left(24)));
}

void Text::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (m_maxLines > 0) {
        const QString shown = clamped(width()).first;
        // Setting the text asks for a new layout pass, so it is skipped when the cut stays the
        // same.
        if (shown != text()) setText(shown);
    }
}

// The opacity is captured by value, because the returned function is kept and called again on
// later theme changes.
Text::ColorOf Text::onSurface(double opacity) {
    return [opacity](const AppTheme& theme) { return ui::withOpacity(theme.colors.onSurface, opacity); };
}

Text::ColorOf Text::muted() {
    return [](const AppTheme& theme) { return theme.text.secondaryText; };
}

Text::ColorOf Text::primary(double opacity) {
    return [opacity](const AppTheme& theme) { return ui::withOpacity(theme.colors.primary, opacity); };
}

Text::ColorOf Text::error(double opacity) {
    return [opacity](const AppTheme& theme) { return ui::withOpacity(theme.colors.error, opacity); };
}

Text::ColorOf Text::success() {
    return [](const AppTheme& theme) { return theme.colors.success; };
}

Text::ColorOf Text::warning() {
    return [](const AppTheme& theme) { return theme.colors.warning; };
}

Text::ColorOf Text::fixed(QColor color) {
    return [color](const AppTheme&) { return color; };
}

Text* plainLabel(const QString& text, const QFont& font, const QColor& color, const LabelOptions& options) {
    return themedLabel(text, font, Text::fixed(color), options);
}

// The label is created without a parent, so the caller has to place it in a layout or widget that
// takes ownership. Wrapping here sets no line limit, so nothing is cut.
Text* themedLabel(const QString& text, const QFont& font, Text::ColorOf color, const LabelOptions& options) {
    auto* label = new Text(text, font, std::move(color));
    label->setWordWrap(options.wrap == Wrap::Yes);
    if (options.alignment) label->setAlignment(*options.alignment);
    if (!options.viewKey.isEmpty()) label->setObjectName(options.viewKey);
    return label;
}

}  // namespace qm
