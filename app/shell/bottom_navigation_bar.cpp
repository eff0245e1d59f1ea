/*
 * Paints a row of equal tabs and reports the one on which the mouse is released. Painting and hit
 * testing both take their cells from destinationRect, so the drawn tab and the responding tab
 * agree. A release only emits destinationSelected; the highlight moves when the owner answers with
 * setSelectedIndex.
 */
#include "app/shell/bottom_navigation_bar.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/message_bar_host.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace qm {
namespace {

constexpr double kIconSize = 24;
constexpr double kPillWidth = 64;
constexpr double kPillHeight = 32;
constexpr double kLabelSize = 12;
constexpr double kLabelGap = 4;

}  // namespace

BottomNavigationBar::BottomNavigationBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bottom-navigation-bar"));
    setFixedHeight(kHeight);
    ui::keepClearOfMessageBars(this);
    // Colours are read while painting, so a repaint is enough after a theme change.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void BottomNavigationBar::setDestinations(QList<Destination> destinations) {
    m_destinations = std::move(destinations);
    update();
}

// The exchange stores the new index and yields the old one, so setting the same index again costs
// no repaint. An index outside the list draws no pill.
void BottomNavigationBar::setSelectedIndex(int index) {
    if (std::exchange(m_selected, index) != index) update();
}

// Multiplying before dividing spreads the leftover pixels and leaves no gaps: 500 pixels and three
// tabs give edges at 0, 166, 333 and 500. The empty list is answered first because it would mean
// dividing by zero.
QRect BottomNavigationBar::destinationRect(int index) const {
    if (m_destinations.isEmpty()) return {};
    const int count = static_cast<int>(m_destinations.size());
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    // The first destination leads: on the right when laid out right to left.
    return ui::visualRect(this, QRect(left, 0, right - left, height()));
}

QFont BottomNavigationBar::labelFont() { return kitFont(kLabelSize, QFont::Medium); }

QSize BottomNavigationBar::sizeHint() const { return QSize(360, kHeight); }

void BottomNavigationBar::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors.surfaceContainer);
    const QFont labelFont = BottomNavigationBar::labelFont();
    // Pill, gap and label are centred as one block: with a label 16 high the block is 32 + 4 + 16
    // = 52, which leaves 8 above and below in the bar's 68.
    const double blockHeight = kPillHeight + kLabelGap + QFontMetricsF(labelFont).height();
    for (int i = 0; i < m_destinations.size(); ++i) {
        const QRectF cell = destinationRect(i);
        const bool selected = i == m_selected;
        const double top = cell.top() + (cell.height() - blockHeight) / 2;
        const QRectF pill(cell.center().x() - kPillWidth / 2, top, kPillWidth, kPillHeight);
        if (selected) paintBox(painter, pill, kPillHeight / 2, colors.secondaryContainer);
        const QColor foreground = selected ? colors.onSecondaryContainer : colors.onSurfaceVariant;
        ui::paintIcon(painter, pill, m_destinations[i].icon, foreground, kIconSize);
        painter.setFont(labelFont);
        painter.setPen(selected ? colors.onSurface : colors.onSurfaceVariant);
        const QRectF labelBox(cell.left(), pill.bottom() + kLabelGap, cell.width(), QFontMetricsF(labelFont).height());
        painter.drawText(labelBox, Qt::AlignCenter, m_destinations[i].label);
    }
}

// Cells do not overlap, so the first hit is the only one. A drag that ends outside the bar matches
// no cell and emits nothing.
void BottomNavigationBar::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < m_destinations.size(); ++i) {
        if (destinationRect(i).contains(event->position().toPoint())) {
            Q_EMIT destinationSelected(i);
            return;
        }
    }
}

}  // namespace qm
