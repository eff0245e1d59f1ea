#include "app/account/profile_entry_tile.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 14;
constexpr double kIconBox = 26;

// The top row's icon box and chevron, painted in the tile's accent.
class TileHead : public QWidget {
public:
    TileHead(ui::Icon icon, std::function<QColor()> accent) : m_icon(icon), m_accent(std::move(accent)) {
        setFixedHeight(int(kIconBox));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor accent = m_accent();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The icon box leads and the chevron trails, as the text runs.
        const QRectF box = ui::visualRect(this, QRectF(0, 0, kIconBox, kIconBox));
        paintBox(painter, box, 8, ui::withOpacity(accent, 0.1));
        ui::paintIcon(painter, box, m_icon, accent, 17);
        const QRectF chevron = ui::visualRect(this, QRectF(width() - 14, 0, 14, kIconBox));
        ui::paintIcon(painter, chevron, ui::Icon::material(u"chevron_right"),
                      ui::withOpacity(ActiveTheme::instance().colors().onSurface, 0.4), 14);
    }

private:
    ui::Icon m_icon;
    std::function<QColor()> m_accent;
};

}  // namespace

ProfileEntryTile::ProfileEntryTile(Config config, QWidget* parent) : QWidget(parent), m_config(std::move(config)) {
    setObjectName(m_config.viewKey);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(int(scaledSpacing(74)));
    auto* column = new QVBoxLayout(this);
    const int padding = int(scaledSpacing(12));
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(6);
    column->addWidget(new TileHead(m_config.icon, [this] { return accent(); }));
    auto* title = new Text(m_config.title, accountFont(14, QFont::Bold), Text::onSurface());
    title->setWordWrap(true);
    const auto accentColor = [this](const AppTheme&) { return accent(); };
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
    paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, colors.surface,
             ui::withOpacity(accent(), 0.18), 1);
}

void ProfileEntryTile::mousePressEvent(QMouseEvent* event) { event->accept(); }

void ProfileEntryTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    tapHaptic();
    if (m_config.onTap) {
        const auto action = m_config.onTap;
        action();
    }
}

}  // namespace qm
