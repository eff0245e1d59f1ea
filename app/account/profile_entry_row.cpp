#include "app/account/profile_entry_row.h"

#include "app/account/account_font.h"
#include "app/account/themed_icon.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/palettes.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace qm {
namespace {

constexpr double kRadius = 12;
constexpr double kShadow = 3;

}  // namespace

ProfileEntryRow::ProfileEntryRow(Config config, QWidget* parent) : QWidget(parent), m_onTap(std::move(config.onTap)) {
    setObjectName(config.viewKey);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    const int padding = int(scaledSpacing(14));
    row->setContentsMargins(padding, padding - 2, padding, padding - 2 + int(kShadow));
    row->setSpacing(12);
    IconDiscStyle disc = tintedDiscStyle(Text::primary(), 34, 10, 16, 0.1);
    if (config.iconColor) {
        disc.fill = Text::primary(0.1);
        disc.tone = Text::fixed(*config.iconColor);
    }
    row->addWidget(new IconDisc(std::move(disc), config.icon));
    const auto titleColor = config.titleColor ? Text::fixed(*config.titleColor) : Text::onSurface();
    auto* title = new Text(config.title, accountFont(15, QFont::DemiBold), titleColor);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    row->addWidget(config.trailing ? config.trailing : chevron());
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QWidget* ProfileEntryRow::chevron() {
    return new ThemedIcon(ui::Icon::material(u"chevron_right"), 16, Text::onSurface(0.3));
}

void ProfileEntryRow::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kShadow);
    paintBox(painter, card.translated(0, kShadow / 2), kRadius, palette::shadow(colors.isDark() ? 40 : 12));
    paintBox(painter, card, kRadius, colors.surface, ui::withOpacity(colors.primary, 0.14), 1);
}

void ProfileEntryRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ProfileEntryRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    toggleHaptic();
    if (m_onTap) {
        const auto action = m_onTap;
        action();
    }
}

}  // namespace qm
