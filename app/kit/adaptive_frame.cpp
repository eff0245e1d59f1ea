/*
 * Rearranges a single box layout instead of swapping layouts: construction, setGaps and each
 * resize go through arrange, which derives direction, gap, stretches and alignment afresh from the
 * width.
 */
#include "app/kit/adaptive_frame.h"

#include "app/kit/responsive_metrics.h"

#include <QBoxLayout>
#include <QResizeEvent>

#include <cmath>

namespace qm {

AdaptiveFrame::AdaptiveFrame(QWidget* first, QWidget* second, int firstFlex, int secondFlex, double breakpoint,
                             QWidget* parent)
    : QWidget(parent),
      m_first(first),
      m_second(second),
      m_firstFlex(firstFlex),
      m_secondFlex(secondFlex),
      m_breakpoint(breakpoint),
      m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(first);
    m_layout->addWidget(second);
    arrange(width());
}

bool AdaptiveFrame::isStacked() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

void AdaptiveFrame::setGaps(double sideBySide, double stacked) {
    m_sideBySideGap = sideBySide;
    m_stackedGap = stacked;
    arrange(width());
}

void AdaptiveFrame::resizeEvent(QResizeEvent* event) { arrange(event->size().width()); }

void AdaptiveFrame::arrange(double width) {
    // The breakpoint itself counts as wide: with 600, a width of 599 stacks and 600 does not.
    const bool stacked = width < m_breakpoint;
    m_layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_layout->setSpacing(int(std::lround(scaledSpacing(stacked ? m_stackedGap : m_sideBySideGap))));
    // Stretch works along the layout's direction, so the flexes are cleared when stacked or they
    // would divide the height.
    m_layout->setStretch(0, stacked ? 0 : m_firstFlex);
    m_layout->setStretch(1, stacked ? 0 : m_secondFlex);
    // Top alignment keeps the shorter part from being stretched or centred; no alignment lets a
    // stacked part fill the width.
    const Qt::Alignment align = stacked ? Qt::Alignment() : Qt::AlignTop;
    m_layout->setAlignment(m_first, align);
    m_layout->setAlignment(m_second, align);
}

}  // namespace qm
