/*
 * Draws a row of tabs in one of two styles and turns left clicks into selection changes. TabBar
 * holds the state (labels, selected and previous index, slide value) and builds a fresh TabBarView
 * from the labels and the active theme whenever it measures, hit-tests or paints.
 * TabBarView::tabRect is the shared source of tab geometry, so clicks, key widgets and painting
 * agree. A selection change stores the old index and runs the slide from 0 to 1; each value change
 * repaints the indicator between the two tabs.
 */
#include "app/kit/tab_bar.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/curve.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qm {
namespace {
constexpr Millis kSlideDuration{300};
}  // namespace

// The underline branch returns early and leaves padding, gap and pill fields at zero, so its tabs
// fill the whole width.
TabBarStyle tabBarStyle(TabBarKind kind, const AppTheme& theme) {
    const ColorScheme& s = theme.colors;
    TabBarStyle style;
    style.kind = kind;
    style.indicatorColor = s.primary;
    if (kind == TabBarKind::underline) {
        style.height = scaledSpacing(48);
        style.indicatorThickness = scaledSpacing(3);
        style.ruleThickness = 1;
        style.font = style.selectedFont = textFont(TextRole::body, QFont::DemiBold);
        style.textColor = s.onSurfaceVariant;
        style.selectedTextColor = s.primary;
        style.ruleColor = s.outlineVariant;
        return style;
    }
    style.padding = scaledPaddingOnly(16, 0, 16, 8);
    style.gap = scaledSpacing(8);
    style.pillPadding = scaledSymmetricPadding(14, 8);
    style.pillRadius = scaledSpacing(8);
    style.ruleThickness = 1;
    style.font = textFont(TextRole::body, QFont::Medium);
    style.selectedFont = textFont(TextRole::body, QFont::DemiBold);
    style.textColor = ui::withOpacity(s.onSurface, 0.6);
    style.selectedTextColor = s.onPrimary;
    style.ruleColor = ui::withOpacity(s.outline, 0.1);
    // Adds up what tabRect later takes away. A text height of 20 with 8 above and below it, 8 of
    // row padding and a rule of 1 gives 45; removing padding and rule leaves a pill of 36.
    style.height = QFontMetricsF(style.selectedFont).height() + style.pillPadding.top() + style.pillPadding.bottom() +
                   style.padding.top() + style.padding.bottom() + style.ruleThickness;
    return style;
}

// Measured in the selected font for unselected tabs too, so that no pill changes width or pushes
// its neighbours when the selection moves.
double TabBarView::pillWidth(int index) const {
    return QFontMetricsF(m_style.selectedFont).horizontalAdvance(m_labels[index]) + m_style.pillPadding.left() +
           m_style.pillPadding.right();
}

// The gap is counted between pills, not before the first: three pills of 80 with gaps of 8 and
// side paddings of 16 need 32 + 240 + 16 = 288. Underlined tabs ask for one and a half times their
// label's width instead.
int TabBarView::preferredWidth() const {
    double width = m_style.padding.left() + m_style.padding.right();
    for (int i = 0; i < m_labels.size(); ++i) {
        width += m_style.kind == TabBarKind::pill ? pillWidth(i) + (i > 0 ? m_style.gap : 0)
                                                   : QFontMetricsF(m_style.selectedFont).horizontalAdvance(m_labels[i]) * 1.5;
    }
    return int(std::ceil(width));
}

// Works out the tab from left to right first and mirrors it at the end. A pill's index must be a
// valid label index, since its label is measured.
QRectF TabBarView::tabRect(int index, const QRectF& rect, Qt::LayoutDirection direction) const {
    // Pills stand clear of the rule; the underline runs over it.
    QRectF row = rect.marginsRemoved(m_style.padding);
    if (m_style.kind == TabBarKind::pill) row.adjust(0, 0, 0, -m_style.ruleThickness);
    QRectF logical;
    if (m_style.kind == TabBarKind::underline) {
        // The lower bound of 1 avoids dividing by zero when there are no labels. Three tabs in a
        // row of 300 get 100 each.
        const double width = row.width() / std::max<qsizetype>(1, m_labels.size());
        logical = QRectF(row.left() + width * index, row.top(), width, row.height());
    } else {
        double x = row.left();
        // Each pill starts after all those before it: with pills of 80, gaps of 8 and a left
        // padding of 16, tab 2 starts at 16 + 2 * 88 = 192.
        for (int i = 0; i < index; ++i) x += pillWidth(i) + m_style.gap;
        logical = QRectF(x, row.top(), pillWidth(index), row.height());
    }
    return ui::visualRect(direction, rect, logical);
}

// Answers -1 for a point on no tab, such as the gap between two pills or the padding around the
// row.
int TabBarView::tabAt(const QPointF& position, const QRectF& rect, Qt::LayoutDirection direction) const {
    for (int i = 0; i < m_labels.size(); ++i) {
        if (tabRect(i, rect, direction).contains(position)) return i;
    }
    return -1;
}

// The order is the stacking: the rule, then the indicator, which may cover the rule, then the
// labels on top of a filled pill.
void TabBarView::paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, int current, int from, double slide) const {
    const QRectF box(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(box.left(), box.bottom() - m_style.ruleThickness, box.width(), m_style.ruleThickness), m_style.ruleColor);
    // setLabels keeps the selected index, which may then lie past a shorter list; no indicator is
    // drawn in that case. The check also keeps the clamp below from getting an upper bound of -1
    // for an empty list.
    if (current >= 0 && current < m_labels.size()) {
        const double t = ui::Curve::easeInOut().transform(slide);
        const QRectF a = tabRect(std::clamp(from, 0, int(m_labels.size()) - 1), box, direction);
        const QRectF b = tabRect(current, box, direction);
        // Position and width both move, since pills differ in width. Halfway from a pill at 16 of
        // width 80 to one at 104 of width 60, the indicator is at 60 and 70 wide.
        const QRectF under(ui::lerp(a.left(), b.left(), t), b.top(), ui::lerp(a.width(), b.width(), t), b.height());
        if (m_style.kind == TabBarKind::underline) {
            painter.fillRect(QRectF(under.left(), under.bottom() - m_style.indicatorThickness, under.width(), m_style.indicatorThickness),
                             m_style.indicatorColor);
        } else {
            paintBox(painter, under, m_style.pillRadius, m_style.indicatorColor);
        }
    }
    for (int i = 0; i < m_labels.size(); ++i) {
        const bool selected = i == current;
        painter.setFont(selected ? m_style.selectedFont : m_style.font);
        painter.setPen(selected ? m_style.selectedTextColor : m_style.textColor);
        const QRectF tab = tabRect(i, box, direction);
        painter.drawText(tab, Qt::AlignCenter, QFontMetricsF(painter.font()).elidedText(m_labels[i], Qt::ElideRight, tab.width()));
    }
    painter.restore();
}

TabBar::TabBar(TabBarKind kind, QStringList labels, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_labels(std::move(labels)), m_slide(new ui::AnimationController(kSlideDuration, this)) {
    setObjectName(QStringLiteral("tab-bar"));
    setCursor(Qt::PointingHandCursor);
    // The fixed vertical policy holds the bar to the height from sizeHint, while its width may
    // grow.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A finished slide puts the indicator at rest under the current tab on the first paint.
    m_slide->setValue(1);
    connect(m_slide, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        updateGeometry();
        placeKeys();
        update();
    });
}

TabBarView TabBar::view() const { return TabBarView(m_labels, tabBarStyle(m_kind, ActiveTheme::instance().theme())); }

// An index out of range or already selected is ignored without a signal. Otherwise the state is
// complete before currentChanged goes out, so a listener that reads currentIndex() gets the new
// tab.
void TabBar::setCurrentIndex(int index, ui::Animate animate) {
    if (index < 0 || index >= m_labels.size() || index == m_current) return;
    m_from = std::exchange(m_current, index);
    if (animate == ui::Animate::Yes) {
        m_slide->setValue(0);
        m_slide->animateTo(1, kSlideDuration);
    } else {
        m_slide->setValue(1);
    }
    update();
    Q_EMIT currentChanged(index);
}

void TabBar::setLabels(const QStringList& labels) {
    m_labels = labels;
    updateGeometry();
    placeKeys();
    update();
}

void TabBar::setTabKeys(const QStringList& keys) {
    for (QWidget* key : m_keys) delete key;
    m_keys.clear();
    for (const QString& name : keys) {
        // A bare child: presses on it go on to the bar, which finds the tab by position.
        auto* key = new QWidget(this);
        key->setObjectName(name);
        // A child created after its parent became visible stays hidden until it is shown.
        key->show();
        m_keys.push_back(key);
    }
    placeKeys();
}

// Pairs keys and labels by position and stops at the shorter list. It has to run again after
// anything that moves a tab: labels, theme, size or layout direction.
void TabBar::placeKeys() {
    const TabBarView bar = view();
    for (int i = 0; i < int(m_keys.size()) && i < m_labels.size(); ++i) {
        m_keys[std::size_t(i)]->setGeometry(bar.tabRect(i, QRectF(rect()), layoutDirection()).toRect());
    }
}

QSize TabBar::sizeHint() const {
    const TabBarStyle style = tabBarStyle(m_kind, ActiveTheme::instance().theme());
    return QSize(view().preferredWidth(), int(std::ceil(style.height)));
}

void TabBar::resizeEvent(QResizeEvent*) { placeKeys(); }

void TabBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) placeKeys();
    QWidget::changeEvent(event);
}

void TabBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressed = view().tabAt(event->position(), QRectF(rect()), layoutDirection());
    event->accept();
}

void TabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Taking the pressed tab out resets it to -1, so one press can select at most once.
    const int pressed = std::exchange(m_pressed, -1);
    const int tab = view().tabAt(event->position(), QRectF(rect()), layoutDirection());
    // The test for a negative tab matters when press and release both miss the tabs: both are then
    // -1 and would compare equal.
    if (tab < 0 || tab != pressed || tab == m_current) return;
    tapHaptic();
    setCurrentIndex(tab);
}

void TabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    view().paint(painter, rect(), layoutDirection(), m_current, m_from, m_slide->value());
}

}  // namespace qm
