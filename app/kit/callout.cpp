/*
 * Measures and paints a note: an icon with an optional title and a text wrapped beside it. The
 * widget keeps only the tone and the content and builds a fresh CalloutView for each measurement
 * and each paint, so theme and scale are read anew every time. heightForWidth and paint lay out
 * the same texts at the width wordsWidth gives; if they differed, the text would not fit the
 * height the layout granted.
 */
#include "app/kit/callout.h"

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text_block.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm {

// The lengths come out already scaled, so the view adds them up without scaling again.
CalloutStyle calloutStyle(Tone tone, const AppTheme& theme, bool titled) {
    CalloutStyle style;
    style.surface = cardStyle({.kind = CardKind::tinted, .tone = tone}, theme);
    style.padding = scaledPaddingAll(14);
    style.iconSize = scaledIconSize(18);
    style.iconGap = scaledSpacing(10);
    style.lineGap = scaledSpacing(4);
    style.titleFont = textFont(TextRole::emphasis, QFont::Bold);
    style.textFont = textFont(TextRole::label);
    style.iconColor = toneColor(tone, theme.colors);
    style.textColor = titled ? ui::withOpacity(theme.colors.onSurface, 0.8) : style.iconColor;
    return style;
}

// Width left beside the icon: at scale 1 a callout 300 wide gives 300 - 14 - 14 - 18 - 10 = 244.
// Nothing clamps it, so a width below 56 gives a negative result.
double CalloutView::wordsWidth(double width) const {
    return width - m_style.padding.left() - m_style.padding.right() - m_style.iconSize - m_style.iconGap;
}

int CalloutView::heightForWidth(int width) const {
    const double words = wordsWidth(width);
    const TextBlock title = layoutText(m_content.title, m_style.titleFont, words, 0);
    const TextBlock text = layoutText(m_content.text, m_style.textFont, words, 0);
    double height = text.height();
    // An empty title adds neither its height nor the gap below it, as in paint.
    if (!title.isEmpty()) height += title.height() + m_style.lineGap;
    // The icon sets the least height: words 14 high beside an 18 high icon give 18 + 28 = 46.
    return int(std::ceil(std::max(height, m_style.iconSize) + m_style.padding.top() + m_style.padding.bottom()));
}

void CalloutView::paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction) const {
    const QRectF box(rect);
    ui::paintCard(painter, box, m_style.surface);
    const QRectF inner = box.marginsRemoved(m_style.padding);
    const QRectF icon(inner.left(), inner.top(), m_style.iconSize, m_style.iconSize);
    // Mirrored within the whole box, so for right to left the icon moves to the right edge with
    // its padding kept.
    ui::paintIcon(painter, ui::visualRect(direction, box, icon), m_content.icon, m_style.iconColor, m_style.iconSize);
    const double words = wordsWidth(box.width());
    double y = inner.top();
    const double x = icon.right() + m_style.iconGap;
    const TextBlock title = layoutText(m_content.title, m_style.titleFont, words, 0);
    if (!title.isEmpty()) {
        title.paint(painter, ui::visualRect(direction, box, QRectF(x, y, words, title.height())), m_style.iconColor, direction);
        y += title.height() + m_style.lineGap;
    }
    const TextBlock text = layoutText(m_content.text, m_style.textFont, words, 0);
    text.paint(painter, ui::visualRect(direction, box, QRectF(x, y, words, text.height())), m_style.textColor, direction);
}

Callout::Callout(Tone tone, ui::Icon icon, QString title, QString text, QWidget* parent)
    : QWidget(parent), m_tone(tone), m_content{icon, std::move(title), std::move(text)} {
    setUpPaintedHost(this);
}

// Whether there is a title decides the text colour, so it is worked out from the content here.
CalloutView Callout::view() const {
    return CalloutView(m_content, calloutStyle(m_tone, ActiveTheme::instance().theme(), !m_content.title.isEmpty()));
}

int Callout::heightForWidth(int width) const { return view().heightForWidth(width); }

QSize Callout::sizeHint() const { return paintedSizeHint(*this); }

QSize Callout::minimumSizeHint() const { return paintedMinimumSizeHint(*this); }

void Callout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The view sets no render hints itself, so its host turns on antialiasing for the rounded
    // card.
    painter.setRenderHint(QPainter::Antialiasing);
    view().paint(painter, rect(), layoutDirection());
}

}  // namespace qm
