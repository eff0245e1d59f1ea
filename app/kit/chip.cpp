/*
 * Draws a selectable chip whose two looks are blended by a selection value from 0 to 1. Chip owns
 * the state and an animation controller; each step of the controller asks for a repaint, and
 * paintEvent hands the current value to a copy of the view. ChipView does the measuring and
 * painting and reads the active theme itself. Its size does not depend on the selection, so an
 * animation repaints without a new layout.
 */
#include "app/kit/chip.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace qm {
namespace {

// A colour left unset in a look counts as transparent, so a fill or border that only one look has
// fades in or out.
QColor blend(const Text::ColorOf& from, const Text::ColorOf& to, double t, const AppTheme& theme) {
    const QColor a = from ? from(theme) : QColor(Qt::transparent);
    const QColor b = to ? to(theme) : QColor(Qt::transparent);
    return ui::lerpColor(a, b, t);
}

}  // namespace

// Zero or less means no count and no width. With a least width of 20 and a padding of 6, a 7 wide
// figure needs 19 and gets 20, while a 14 wide one gets 26.
double ChipView::countWidth() const {
    if (m_count <= 0) return 0;
    const double figure = QFontMetricsF(m_style.countFont).horizontalAdvance(QString::number(m_count));
    return std::max(m_style.countMinWidth, figure + 2 * m_style.countPadding);
}

BadgeView ChipView::countView(double t) const {
    const AppTheme& theme = ActiveTheme::instance().theme();
    BadgeStyle style;
    style.font = m_style.countFont;
    // The blend is resolved to one colour first and then wrapped, because the badge style takes a
    // function of the theme and knows nothing of a selection.
    style.fill = Text::fixed(blend(m_style.normal.countFill, m_style.selected.countFill, t, theme));
    style.textColor = Text::fixed(blend(m_style.normal.countLabel, m_style.selected.countLabel, t, theme));
    style.padding = QMarginsF(m_style.countPadding, 0, m_style.countPadding, 0);
    style.minimum = QSizeF(m_style.countMinWidth, m_style.countHeight);
    BadgeView view(std::move(style));
    view.setText(QString::number(m_count));
    return view;
}

QSizeF ChipView::size() const {
    // The wider of the two weights, so a chip keeps its size when selected.
    const double label = std::max(QFontMetricsF(m_style.normal.font).horizontalAdvance(m_label),
                                  QFontMetricsF(m_style.selected.font).horizontalAdvance(m_label));
    // The gap belongs to the count and goes when there is none; paint takes the same two widths
    // off the label.
    const double count = m_count > 0 ? m_style.countGap + countWidth() : 0;
    const double height = std::max(QFontMetricsF(m_style.normal.font).height(), QFontMetricsF(m_style.selected.font).height());
    return QSizeF(m_style.padding.left() + label + count + m_style.padding.right() + 2 * m_style.inset,
                  m_style.padding.top() + height + m_style.padding.bottom() + 2 * m_style.inset);
}

void ChipView::paint(QPainter& painter, const QRectF& box, Qt::LayoutDirection direction) const {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const double t = m_selection;
    const ChipStyle::Look& normal = m_style.normal;
    const ChipStyle::Look& selected = m_style.selected;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps room in the widget for the outer half of the border's stroke.
    const QRectF shape = box.adjusted(m_style.inset, m_style.inset, -m_style.inset, -m_style.inset);
    // The radius is capped at half the height, where the ends are full half circles: a radius of
    // 20 on a shape 30 high becomes 15.
    const double radius = m_style.radius < 0 ? shape.height() / 2 : std::min(m_style.radius, shape.height() / 2);
    paintBox(painter, shape, radius, blend(normal.fill, selected.fill, t, theme), blend(normal.border, selected.border, t, theme),
             ui::lerp(normal.borderWidth, selected.borderWidth, t));
    QRectF label = shape.adjusted(m_style.padding.left(), 0, -m_style.padding.right(), 0);
    if (m_count > 0) {
        const double width = countWidth();
        // The count takes its room from the right end of the label. With a label area from 15 to
        // 85, a count 20 wide and a gap of 8, the label ends at 57 and the count runs from 65 to
        // 85.
        label.setRight(label.right() - width - m_style.countGap);
        const QRectF count(label.right() + m_style.countGap, shape.center().y() - m_style.countHeight / 2, width,
                           m_style.countHeight);
        countView(t).paint(painter, ui::visualRect(direction, box, count), direction);
    }
    painter.setPen(blend(normal.label, selected.label, t, theme));
    // A font cannot be blended as a colour can, so the weight switches halfway. It has to be set
    // before the text is elided below, which measures with the painter's font.
    painter.setFont(t >= 0.5 ? selected.font : normal.font);
    painter.drawText(ui::visualRect(direction, box, label), Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(painter.font()).elidedText(m_label, Qt::ElideRight, label.width()));
    painter.restore();
}

// The controller reads its duration from m_view, not from the style parameter, which has been
// moved from by then. This relies on m_view being declared before m_selection.
Chip::Chip(ChipStyle style, QString label, QWidget* parent)
    : QAbstractButton(parent), m_view(std::move(style), std::move(label)),
      m_selection(new ui::AnimationController(m_view.style().fade, this)) {
    setText(m_view.label());
    setCursor(Qt::PointingHandCursor);
    connect(m_selection, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void Chip::setCount(int count) {
    // An unchanged count is dropped; a new one can widen or narrow the chip, so the layout is told
    // as well.
    if (count == m_view.count()) return;
    m_view.setCount(count);
    updateGeometry();
    update();
}

void Chip::setSelected(bool selected, ui::Animate animate) {
    // m_selected changes at once, while the drawn value may still be on its way. A repeated call
    // with the same state returns here and leaves a running animation alone, even when it asks for
    // no animation.
    if (std::exchange(m_selected, selected) == selected) return;
    if (animate == ui::Animate::Yes) {
        m_selection->animateTo(selected ? 1 : 0);
    } else {
        m_selection->setValue(selected ? 1 : 0);
    }
    update();
}

// Rounded up so that a fractional width does not elide the label.
QSize Chip::sizeHint() const {
    const QSizeF size = m_view.size();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The animated value goes into a copy; the selection in m_view itself is never set.
    ChipView view = m_view;
    view.setSelection(m_selection->value());
    view.paint(painter, QRectF(rect()), layoutDirection());
}

ChipStyle outlinedFilterChipStyle(Text::ColorOf fill, Text::ColorOf ink) {
    // Fixed on purpose, as the wallet's other filter text.
    ChipStyle style;
    // No count colours are set in either look, so they resolve to transparent.
    style.normal = {.font = fixedTextFont(TextRole::small),
                    .fill = [](const AppTheme& theme) { return theme.colors.surface; },
                    .label = Text::onSurface(),
                    .border = [](const AppTheme& theme) { return ui::withOpacity(theme.colors.outlineVariant, 0.2); },
                    .borderWidth = 1};
    style.selected = {.font = fixedTextFont(TextRole::small, QFont::DemiBold),
                      .fill = std::move(fill),
                      .label = ink,
                      .border = ink,
                      .borderWidth = 1.5};
    style.padding = QMarginsF(15, 7, 15, 7);
    style.radius = 20;
    // The selected border is 1.5 wide, so 0.75 of it falls outside the shape, within this inset of
    // 1.
    style.inset = 1;
    return style;
}

ChipStyle filledFilterChipStyle() {
    ChipStyle style;
    style.normal = {.font = fixedTextFont(TextRole::body, QFont::Medium),
                    .fill = Text::primary(0),
                    .label = Text::onSurface(0.7),
                    .countFill = Text::primary(0.1),
                    .countLabel = Text::primary()};
    const Text::ColorOf onPrimary = [](const AppTheme& theme) { return theme.colors.onPrimary; };
    style.selected = {.font = fixedTextFont(TextRole::body, QFont::DemiBold),
                      .fill = Text::primary(),
                      .label = onPrimary,
                      .countFill = [](const AppTheme& theme) { return ui::withOpacity(theme.colors.onPrimary, 0.2); },
                      .countLabel = onPrimary};
    style.padding = QMarginsF(15, 9, 15, 9);
    // The radius keeps its default below 0, so the chip is a pill at any height.
    style.inset = 1;
    style.countFont = fixedTextFont(TextRole::caption, QFont::Bold);
    style.countHeight = 20;
    // Equal to the count's height, so a single narrow figure sits in a circle and a longer one in
    // a pill.
    style.countMinWidth = 20;
    style.countPadding = 6;
    style.countGap = 8;
    return style;
}

}  // namespace qm
