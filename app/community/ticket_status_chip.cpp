#include "app/community/ticket_status_chip.h"

#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/lerp.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qm {
namespace {
constexpr double kRadius = 8;
constexpr double kIconSize = 14;
constexpr double kGap = 4;

QFont chipFont() { return textFont(TextRole::small, QFont::DemiBold); }
QMarginsF chipPadding() { return scaledSymmetricPadding(8, 4); }
}  // namespace

TicketStatusChip::TicketStatusChip(TicketStatusLook look, QWidget* parent) : QWidget(parent), m_look(std::move(look)) {
    setObjectName(QStringLiteral("ticket-status-chip"));
    setAccessibleName(m_look.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TicketStatusChip::sizeHint() const {
    const QFontMetricsF metrics(chipFont());
    const QMarginsF padding = chipPadding();
    const double icon = scaledIconSize(kIconSize);
    const double width = padding.left() + icon + kGap + metrics.horizontalAdvance(m_look.label) + padding.right();
    const double height = padding.top() + std::max(icon, metrics.height()) + padding.bottom();
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void TicketStatusChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, rect(), kRadius, ui::withOpacity(m_look.color, 0.1));
    const QMarginsF padding = chipPadding();
    const double icon = scaledIconSize(kIconSize);
    const QRectF iconBox(padding.left(), (height() - icon) / 2, icon, icon);
    ui::paintIcon(p, iconBox, m_look.icon, m_look.color, icon);
    p.setFont(chipFont());
    p.setPen(m_look.color);
    p.drawText(QRectF(iconBox.right() + kGap, 0, width() - iconBox.right() - kGap, height()), Qt::AlignVCenter | Qt::AlignLeft,
               m_look.label);
}

}  // namespace qm
