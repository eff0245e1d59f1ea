/*
 * Replaces a scroll area's bars with a bare themed thumb that lies over the content.
 * scrollThumbRect() does the geometry, subControlRect() builds the clickable parts from it, and
 * drawComplexControl() paints the same thumb, so what is seen and what is hit agree. Theme values
 * are read at each call rather than stored, so a repaint picks up new colours. Other controls fall
 * through to QProxyStyle.
 */
#include "platform/toolkit/ui/overlay_scroll_bars.h"

#include "platform/toolkit/ui/kit_theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace qm::ui {

namespace {

const ScrollBarStyle& barStyle() { return KitTheme::instance().styles().scrollBar; }

// At least 1, so a thickness such as 0.4 does not round the bar away.
int extent() { return std::max(1, int(std::lround(barStyle().thickness))); }

}  // namespace

// With a groove of 200, range 0 to 300 and page 100, the thumb is 200 * 100 / 400 = 50 long; value
// 150 puts it halfway along the remaining 150, at 75. An empty rect means there is nothing to
// scroll.
QRect scrollThumbRect(const QRect& groove, Qt::Orientation orientation, int minimum, int maximum, int pageStep, int value,
                      int minLength) {
    const bool vertical = orientation == Qt::Vertical;
    const int span = vertical ? groove.height() : groove.width();
    // Widened first, since the distance between two int limits may not fit an int.
    const qint64 range = qint64(maximum) - minimum;
    if (span <= 0 || range <= 0) return {};
    const qint64 total = range + std::max(pageStep, 0);
    // The minimum is capped at the groove: a groove of 20 with minimum 32 gives 20, keeping the
    // clamp's lower bound within its upper one.
    const int length = std::clamp(int(span * std::max(pageStep, 0) / std::max<qint64>(total, 1)), std::min(minLength, span), span);
    const int offset = QStyle::sliderPositionFromValue(minimum, maximum, std::clamp(value, minimum, maximum), span - length);
    return vertical ? QRect(groove.left(), groove.top() + offset, groove.width(), length)
                    : QRect(groove.left() + offset, groove.top(), length, groove.height());
}

// QWidget::setStyle() takes no ownership, so the application object owns the shared style.
OverlayScrollBarStyle::OverlayScrollBarStyle() { setParent(qApp); }

OverlayScrollBarStyle* OverlayScrollBarStyle::instance() {
    static OverlayScrollBarStyle* style = new OverlayScrollBarStyle;
    return style;
}

int OverlayScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
    // An overlap equal to the extent lets the viewport run under the bar, so the content loses no
    // width.
    case PM_ScrollView_ScrollBarOverlap: return extent();
    case PM_ScrollBarSliderMin: return int(std::lround(barStyle().minThumbLength));
    case PM_ScrollView_ScrollBarSpacing: return 0;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect OverlayScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                            const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect groove = bar->rect;
    // sliderPosition follows the mouse during a drag even when the bar holds back its value until
    // release.
    const QRect thumb = scrollThumbRect(groove, bar->orientation, bar->minimum, bar->maximum, bar->pageStep, bar->sliderPosition,
                                        pixelMetric(PM_ScrollBarSliderMin, option, widget));
    const bool vertical = bar->orientation == Qt::Vertical;
    switch (sub) {
    case SC_ScrollBarGroove: return groove;
    case SC_ScrollBarSlider: return thumb;
    // The two page areas fill the groove around the thumb. QRect::bottom() is the last row inside,
    // so a thumb at 75 of length 50 ends at 124 and the add-page area starts at 125.
    case SC_ScrollBarSubPage:
        return vertical ? QRect(groove.left(), groove.top(), groove.width(), thumb.top() - groove.top())
                        : QRect(groove.left(), groove.top(), thumb.left() - groove.left(), groove.height());
    case SC_ScrollBarAddPage:
        return vertical ? QRect(groove.left(), thumb.bottom() + 1, groove.width(), groove.bottom() - thumb.bottom())
                        : QRect(thumb.right() + 1, groove.top(), groove.right() - thumb.right(), groove.height());
    default: return {};  // no arrows, no first or last buttons
    }
}

void OverlayScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                               const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
    const ScrollBarStyle& s = barStyle();
    // The inset narrows only the painted thumb; the clickable one keeps its full size. An 8 px
    // thumb with inset 2 is drawn 4 wide with radius 2.
    const QRectF thumb = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget)).adjusted(s.thumbInset, s.thumbInset,
                                                                                                       -s.thumbInset, -s.thumbInset);
    // Covers both a bar with nothing to scroll and a thumb that the insets use up.
    if (thumb.isEmpty()) return;
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
    const double radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(active ? s.activeThumbColor : s.thumbColor);
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

void applyOverlayScrollBars(QAbstractScrollArea* area) {
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
        bar->setStyle(OverlayScrollBarStyle::instance());
        // QScrollBar declares itself opaque, but only the thumb is painted here; without this, the
        // content behind would not be redrawn first.
        bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
        bar->setAutoFillBackground(false);
        QObject::connect(&KitTheme::instance(), &KitTheme::changed, bar, qOverload<>(&QWidget::update));
    }
}

}  // namespace qm::ui
