#include "app/commerce/transaction_tile.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/lerp.h"

#include <QMouseEvent>
#include <QPainter>

namespace qm {

namespace {
constexpr double kCircle = 40;
constexpr double kPadding = 12;
}  // namespace

TransactionTile::TransactionTile(ui::Icon icon, QColor color, QString title, QString subtitle, QString amount,
                                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_title(std::move(title)), m_subtitle(std::move(subtitle)),
      m_amount(std::move(amount)), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize TransactionTile::sizeHint() const { return {320, int(std::ceil(scaledSpacing(kCircle + 2 * kPadding + 8)))}; }

void TransactionTile::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const ColorScheme& colors = theme.colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 4, -0.5, -4);
    paintBox(p, card, 12, theme.cardColor, ui::withOpacity(colors.outlineVariant, 0.3), 1);
    const double circle = scaledSpacing(kCircle);
    const QRectF disc(card.left() + kPadding, card.center().y() - circle / 2, circle, circle);
    IconDiscView(tintedDiscStyle(Text::fixed(m_color), circle, -1, scaledIconSize(20), 0.1), m_icon).paint(p, disc);

    const QFont amountFont = fixedTextFont(TextRole::emphasis, QFont::Bold);
    const double amountWidth = QFontMetricsF(amountFont).horizontalAdvance(m_amount) + 2;
    const double left = disc.right() + kPadding;
    const QRectF text(left, card.top(), card.right() - kPadding - amountWidth - 8 - left, card.height());
    const QFont titleFont = fixedTextFont(TextRole::emphasis, QFont::Medium);
    p.setPen(colors.onSurface);
    p.setFont(titleFont);
    p.drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
               QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, text.width()));
    p.setPen(ui::withOpacity(colors.onSurface, 0.6));
    p.setFont(fixedTextFont(TextRole::small));
    p.drawText(text.adjusted(0, text.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_subtitle);
    p.setPen(m_color);
    p.setFont(amountFont);
    p.drawText(QRectF(card.right() - kPadding - amountWidth, card.top(), amountWidth, card.height()),
               Qt::AlignRight | Qt::AlignVCenter, m_amount);
}

void TransactionTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    tapHaptic();
    if (m_onTap) m_onTap();
}

}  // namespace qm
