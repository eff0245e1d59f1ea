/*
 * Paints a themed diagonal gradient behind one child widget and keeps that child inside the safe
 * area. The layout holds the child alone; the optional back button floats above it as a direct
 * child of the background. A theme change triggers a repaint, and a resize refreshes the
 * responsive metrics before the safe-area margins are applied.
 */
#include "app/account/account_background.h"

#include "app/account/account_buttons.h"
#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {

AccountBackground::AccountBackground(QWidget* child, Tint tint, QWidget* parent) : QWidget(parent), m_tint(tint) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void AccountBackground::addBackButton(std::function<void()> onPressed) {
    auto* back = backCircleButton(std::move(onPressed), this);
    const int inset = int(scaledSpacing(16));
    // In the leading corner, which is the right one in a right-to-left language.
    ui::pinToLeadingCorner(back, QPoint(inset, inset));
    // The button is outside the layout and overlaps the child, so it has to be on top to receive
    // clicks.
    back->raise();
}

void AccountBackground::resizeEvent(QResizeEvent*) {
    updateResponsiveMetrics(this);
    layout()->setContentsMargins(ui::mediaDataOf(this).safeArea.toMargins());
}

void AccountBackground::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const ColorScheme& s = theme.colors;
    const bool dark = theme.isDark();
    const QColor base = theme.pageBackground;
    // For danger both ends use the error colour, so the corners differ just in strength: 0.18
    // against 0.12 in the dark theme, 0.10 against 0.08 in the light one.
    const QColor accent = m_tint == Tint::danger ? s.error : s.primary;
    const QColor second = m_tint == Tint::danger ? s.error : s.secondary;
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, ui::lerpColor(base, accent, dark ? 0.18 : 0.10));
    gradient.setColorAt(0.5, base);
    gradient.setColorAt(1, ui::lerpColor(base, second, dark ? 0.12 : 0.08));
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}

}  // namespace qm
