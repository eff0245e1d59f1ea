#include "app/commerce/wallet_filter_chip.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

namespace qm {

WalletFilterChip::WalletFilterChip(QString label, bool selected, std::function<void()> onTap, SelectedColors colors,
                                   QWidget* parent)
    : QAbstractButton(parent), m_label(std::move(label)), m_selectedColors(colors),
      m_selection(new ui::AnimationController(Millis(200), this)) {
    setCursor(Qt::PointingHandCursor);
    m_selection->setValue(selected ? 1 : 0);
    connect(m_selection, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        tapHaptic();
        if (onTap) onTap();
    });
}

QSize WalletFilterChip::sizeHint() const {
    const QFontMetricsF metrics(fixedTextFont(TextRole::small, QFont::DemiBold));
    return {int(std::ceil(metrics.horizontalAdvance(m_label) + 32)), int(std::ceil(metrics.height() + 16))};
}

void WalletFilterChip::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    const double t = m_selection->value();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor border = ui::lerpColor(ui::withOpacity(colors.outlineVariant, 0.2), m_selectedColors.text, t);
    const double borderWidth = ui::lerp(1.0, 1.5, t);
    paintBox(p, QRectF(rect()).adjusted(1, 1, -1, -1), 20,
             ui::lerpColor(colors.surface, m_selectedColors.background, t), border, borderWidth);
    p.setPen(ui::lerpColor(colors.onSurface, m_selectedColors.text, t));
    p.setFont(fixedTextFont(TextRole::small, t >= 0.5 ? QFont::DemiBold : QFont::Normal));
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

}  // namespace qm
