/*
 * Lays out and paints a tappable tile, and reports taps through the callback in its config. The
 * constructor makes child widgets for the icon, chevron and texts, while paintEvent() draws just
 * the box behind them. Colours are looked up through accent() and the active theme when needed, so
 * a theme change calls for a repaint and no rebuilding.
 */
#include "app/account/profile_entry_tile.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/themed_icon.h"
#include "app/kit/icon_disc.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 14;
constexpr double kIconBox = 26;

}  // namespace

ProfileEntryTile::ProfileEntryTile(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config)) {
    setObjectName(m_config.viewKey);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(int(scaledSpacing(74)));
    auto* column = new QVBoxLayout(this);
    const int padding = int(scaledSpacing(12));
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);
    // The theme argument goes unused because accent() asks the active theme itself; a tile without
    // its own accent thus gets the current primary colour at each call.
    const auto accentColor = [this](const AppTheme&) { return accent(); };
    // The top row: the icon box leads and the chevron trails, as the text runs.
    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(new IconDisc(tintedDiscStyle(accentColor, kIconBox, 8, 17, 0.1), m_config.icon));
    head->addStretch(1);
    head->addWidget(new ThemedIcon(ui::Icon::material(u"chevron_right"), 14, Text::onSurface(0.4)));
    column->addLayout(head);
    auto* title = new Text(m_config.title, accountFont(14, QFont::Bold), Text::onSurface());
    title->setWordWrap(true);
    auto* subtitle = new Text(m_config.subtitle, accountFont(12, QFont::DemiBold), accentColor);
    subtitle->setObjectName(m_config.viewKey + QStringLiteral("-subtitle"));
    subtitle->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addStretch(1);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QColor ProfileEntryTile::accent() const { return m_config.accent.value_or(ActiveTheme::instance().colors().primary); }

void ProfileEntryTile::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the 1 wide outline fits the widget: at width 200 its right
    // edge is centred on 199.5 and covers 199 to 200.
    paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, colors.surface,
             ui::withOpacity(accent(), 0.18), 1);
}

// Accepting the press keeps it from the parent and makes Qt send the matching release here.
void ProfileEntryTile::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ProfileEntryTile::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the tile cancels the tap.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    tapHaptic();
    if (m_config.onTap) {
        // The copy keeps the callback alive while it runs, even if the action leads to this tile's
        // deletion.
        const auto action = m_config.onTap;
        action();
    }
}

}  // namespace qm
