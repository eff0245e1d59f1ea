/*
 * Sizes and paints a small rounded label over a horizontal gradient, measured and drawn with the
 * same chipFont so that the text fits.
 */
#include "app/account/status_chip.h"

#include "app/account/account_display_rules.h"
#include "app/kit/kit_painting.h"
#include "app/kit/type_scale.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace qm {
namespace {

QFont chipFont() {
    QFont font = fixedTextFont(TextRole::badge);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

}  // namespace

StatusChip::StatusChip(const QString& label, QWidget* parent) : QWidget(parent), m_label(label), m_text(label.toUpper()) {
    setObjectName(QStringLiteral("profile-status-chip"));
    setFixedSize(sizeHint());
}

QSize StatusChip::sizeHint() const {
    const QFontMetricsF metrics(chipFont());
    // Leaves 10 pixels at each side and 4 above and below, rounded up: text of 41.3 by 14.2 gives
    // 62 by 23.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 20)), int(std::ceil(metrics.height() + 8)));
}

void StatusChip::paintEvent(QPaintEvent*) {
    // The colours are looked up by the label as it was given, not by its capitals.
    const auto [from, to] = statusChipColors(m_label);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    paintBox(painter, QRectF(rect()), height() / 2.0, gradient);
    painter.setFont(chipFont());
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

}  // namespace qm
