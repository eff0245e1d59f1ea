/*
 * Paints a rounded, bordered box behind a vertical layout and makes text labels in the app's font.
 * The look is set at construction, while the fill brush is requested anew on each paint for the
 * current size.
 */
#include "app/community/referral_card.h"

#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"

#include <QPainter>
#include <QVBoxLayout>

namespace qm {

ReferralCard::ReferralCard(Look look, QWidget* parent) : QWidget(parent), m_look(std::move(look)), m_column(new QVBoxLayout(this)) {
    const int padding = int(scaledSpacing(m_look.padding));
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(int(scaledSpacing(12)));
}

void ReferralCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    // Calling an empty `fill` function would throw, so it is tested first and a card without one
    // is drawn unfilled.
    paintBox(p, box, m_look.radius, m_look.fill ? m_look.fill(box) : QBrush(Qt::NoBrush), m_look.border, m_look.borderWidth);
}

Text* referralLabel(const QString& text, double size, int weight, Text::ColorOf color, QWidget* parent) {
    return new Text(text, kitFont(scaledFontSize(size), weight), std::move(color), parent);
}

Text* referralLabel(const QString& text, double size, int weight, const QColor& color, QWidget* parent) {
    return referralLabel(text, size, weight, Text::fixed(color), parent);
}

}  // namespace qm
