/*
 * Paints a section heading as a gradient bar followed by its title. Geometry and font are worked
 * out afresh for each size hint and paint, so both use the current scale and theme. Rectangles are
 * laid out left to right and then mirrored for right-to-left layouts.
 */
#include "app/kit/header_card.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <cmath>

namespace qm {

namespace {
double barWidth() { return scaledSpacing(4); }
double barHeight() { return scaledSpacing(18); }
double gap() { return scaledSpacing(8); }
}  // namespace

HeaderCard::HeaderCard(QString title, QWidget* parent) : QWidget(parent), m_title(std::move(title)) {
    setObjectName(QStringLiteral("header-card"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

// Shared by sizeHint and paintEvent, so the title is measured in the very font it is drawn with.
QFont HeaderCard::titleFont() const {
    QFont font = ActiveTheme::instance().theme().text.titleMedium;
    font.setWeight(QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
    return font;
}

QSize HeaderCard::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    // Rounded up so that a fractional text width is not cut off. Unscaled, a title 60.3 wide gives
    // 4 + 8 + 60.3 = 72.3, hence 73.
    return QSize(int(std::ceil(barWidth() + gap() + metrics.horizontalAdvance(m_title))),
                 int(std::ceil(std::max(barHeight(), metrics.height()))));
}

void HeaderCard::paintEvent(QPaintEvent*) {
    const ColorScheme& s = ActiveTheme::instance().colors();
    QPainter p(this);
    // The title keeps to the bar's side whichever way its own text runs.
    p.setLayoutDirection(layoutDirection());
    const QRectF bar = ui::visualRect(this, QRectF(0, (height() - barHeight()) / 2, barWidth(), barHeight()));
    // Runs from top to bottom of the bar itself, not of the widget, so both end colours show in
    // full.
    QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
    gradient.setColorAt(0, s.secondary);
    gradient.setColorAt(1, s.primary);
    paintBox(p, bar, barWidth() / 2, gradient);
    p.setFont(titleFont());
    p.setPen(s.onSurface);
    p.drawText(ui::visualRect(this, QRectF(barWidth() + gap(), 0, width() - barWidth() - gap(), height())),
               Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

}  // namespace qm
