/*
 * Draws a centred placeholder card and can host one button below its words. EmptyStateView
 * measures and paints from a content and a style, and its height, its content bottom and its
 * painting all start from the same stack of disc, title and line. EmptyState is the widget around
 * it: it builds a fresh view from the active theme whenever it measures, paints or places the
 * button. The button is a real child widget, so its room is added to the height and its position
 * follows the painted content.
 */
#include "app/kit/empty_state.h"

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text_block.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

#include <cmath>

namespace qm {

// Colours come from the theme passed in, while lengths and fonts come from the scaling helpers at
// the time of the call. A stored style therefore does not follow a later change.
EmptyStateStyle emptyStateStyle(const AppTheme& theme) {
    EmptyStateStyle style;
    style.surface = cardStyle({.kind = CardKind::outlined, .radius = kPanelRadius}, theme);
    style.padding = scaledPaddingAll(28);
    style.discSize = scaledSpacing(64);
    style.iconSize = scaledIconSize(32);
    style.gap = scaledSpacing(10);
    style.titleFont = textFont(TextRole::titleLarge);
    style.lineFont = textFont(TextRole::body);
    style.discColor = ui::withOpacity(theme.colors.primary, 0.12);
    style.iconColor = theme.colors.primary;
    style.titleColor = theme.colors.onSurface;
    style.lineColor = theme.colors.onSurfaceVariant;
    style.titleLines = 2;
    return style;
}

namespace {

// The disc, the title and the line stacked from `top`, each with its height; absent parts take none.
struct Stack {
    double disc = 0;
    TextBlock title;
    TextBlock line;
};

Stack stackOf(const EmptyStateContent& content, const EmptyStateStyle& style, double width) {
    Stack stack;
    // Without an icon the disc keeps height 0, and stackHeight() then leaves out its gap as well.
    if (content.icon) stack.disc = style.discSize;
    stack.title = layoutText(content.title, style.titleFont, width, style.titleLines);
    stack.line = layoutText(content.line, style.lineFont, width, 0);
    return stack;
}

// Adds up the parts that have a height, with a gap between neighbours. A disc of 64, a title of
// 24, no line and a gap of 10 give 98.
double stackHeight(const Stack& stack, double gap) {
    double height = 0;
    int parts = 0;
    for (double part : {stack.disc, stack.title.height(), stack.line.height()}) {
        if (part <= 0) continue;
        height += part;
        ++parts;
    }
    return height + gap * std::max(0, parts - 1);
}

// Each line centred: a text block paints at the leading edge, so it gets a box as wide as the line.
void paintCentred(QPainter& painter, const TextBlock& block, double left, double width, double top, const QColor& color,
                  Qt::LayoutDirection direction) {
    const QFontMetricsF metrics(block.font);
    double y = top;
    for (qsizetype i = 0; i < block.lines.size(); ++i) {
        // A line of 120 in a width of 300 gets a box starting 90 from the left. The cap keeps the
        // box inside the width when the measured advance is larger.
        const double lineWidth = std::min(width, metrics.horizontalAdvance(block.lines[i]));
        // Each line becomes a block of its own with its original height, so the lines together
        // take the same height that stackHeight() counted.
        TextBlock one{block.font, {block.lines[i]}, {block.lineHeights[std::size_t(i)]}};
        one.paint(painter, QRectF(left + (width - lineWidth) / 2, y, lineWidth, one.height()), color, direction);
        y += one.height();
    }
}

}  // namespace

int EmptyStateView::heightForWidth(int width, int actionHeight) const {
    const double inner = width - m_style.padding.left() - m_style.padding.right();
    double height = stackHeight(stackOf(m_content, m_style, inner), m_style.gap);
    // The action brings its own gap. A content height of 98 with 28 of padding above and below
    // needs 154, and an action of 36 with a gap of 10 makes it 200.
    if (actionHeight > 0) height += m_style.gap + actionHeight;
    return int(std::ceil(height + m_style.padding.top() + m_style.padding.bottom()));
}

// Uses the same inner width as paint(), so the words wrap the same way and the button lands right
// under them.
double EmptyStateView::contentBottom(const QRect& rect) const {
    const QRectF inner = QRectF(rect).marginsRemoved(m_style.padding);
    return inner.top() + stackHeight(stackOf(m_content, m_style, inner.width()), m_style.gap);
}

void EmptyStateView::paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction) const {
    ui::paintCard(painter, QRectF(rect), m_style.surface);
    const QRectF inner = QRectF(rect).marginsRemoved(m_style.padding);
    const Stack stack = stackOf(m_content, m_style, inner.width());
    double y = inner.top();
    if (m_content.icon) {
        const QRectF disc(inner.center().x() - m_style.discSize / 2, y, m_style.discSize, m_style.discSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.discColor);
        painter.drawEllipse(disc);
        ui::paintIcon(painter, disc, *m_content.icon, m_style.iconColor, m_style.iconSize);
        // The steps of y must match stackHeight(), otherwise the content drifts from the bottom
        // that the button is placed against.
        y += m_style.discSize + m_style.gap;
    }
    if (!stack.title.isEmpty()) {
        paintCentred(painter, stack.title, inner.left(), inner.width(), y, m_style.titleColor, direction);
        y += stack.title.height() + m_style.gap;
    }
    paintCentred(painter, stack.line, inner.left(), inner.width(), y, m_style.lineColor, direction);
}

EmptyState::EmptyState(EmptyStateContent content, QWidget* parent) : QWidget(parent), m_content(std::move(content)) {
    setUpPaintedHost(this);
    // A theme change can alter the gap and the text heights, so the button has to move with the
    // content.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &EmptyState::placeAction);
}

ui::Button* EmptyState::setAction(const QString& label, std::function<void()> onTap) {
    // Replaces an earlier button, so a pointer returned by a previous call is no longer valid.
    // Deleting null on the first call does nothing.
    delete m_action;
    m_action = new ui::Button(ui::ButtonKind::tonal, label, this);
    connect(m_action, &ui::Button::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    // A child created after its parent is on screen stays hidden until it is shown.
    m_action->show();
    placeAction();
    // The height now includes the button, so the parent layout has to ask for it again.
    updateGeometry();
    return m_action;
}

EmptyStateView EmptyState::view() const { return EmptyStateView(m_content, emptyStateStyle(ActiveTheme::instance().theme())); }

int EmptyState::heightForWidth(int width) const {
    return view().heightForWidth(width, m_action ? m_action->sizeHint().height() : 0);
}

QSize EmptyState::sizeHint() const { return paintedSizeHint(*this); }

QSize EmptyState::minimumSizeHint() const { return paintedMinimumSizeHint(*this); }

void EmptyState::resizeEvent(QResizeEvent*) { placeAction(); }

void EmptyState::placeAction() {
    if (!m_action) return;
    // The button keeps its preferred size but is never wider than the card.
    const QSize size = m_action->sizeHint().boundedTo(QSize(width(), QWIDGETSIZE_MAX));
    const double top = view().contentBottom(rect()) + emptyStateStyle(ActiveTheme::instance().theme()).gap;
    m_action->setGeometry(QRect(QPoint((width() - size.width()) / 2, int(top)), size));
}

// The card and the words are painted here; the button paints itself on top as a child.
void EmptyState::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    view().paint(painter, rect(), layoutDirection());
}

}  // namespace qm
