/*
 * Paints a page's backdrop and keeps its child inside the safe area. Each resize refreshes the
 * responsive metrics and then the layout's margins, while painting reads the theme afresh and
 * picks one of two paths by look: a plain diagonal gradient, or a fainter tint with the emblem and
 * a ring on top. Theme and look changes therefore need only a repaint.
 */
#include "app/kit/branded_page_background.h"

#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/media_data.h"

#include <QPainter>
#include <QVBoxLayout>

namespace qm {

namespace {
// Fixed lengths that don't follow the responsive metrics, unlike the emblem's line width and
// shield. The ring and circle sizes are diameters.
constexpr double kEmblem = 260;
constexpr double kEmblemAbove = 78;
constexpr double kEmblemBeyondRight = 68;
constexpr double kRings[] = {248, 176, 104};
constexpr double kCircle = 180;
constexpr double kCircleBelowTop = 112;
constexpr double kCircleBeyondLeft = 105;
}  // namespace

BrandedPageBackground::BrandedPageBackground(QWidget* child, std::optional<QColor> backgroundColor, QWidget* parent)
    : QWidget(parent), m_background(backgroundColor) {
    setObjectName(QStringLiteral("branded-page-background"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(child);
    updateResponsiveMetrics(this);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void BrandedPageBackground::setLook(BackgroundLook look) {
    if (std::exchange(m_look, look) != look) update();
}

void BrandedPageBackground::resizeEvent(QResizeEvent*) {
    updateResponsiveMetrics(this);
    layout()->setContentsMargins(ui::mediaDataOf(this).safeArea.toMargins());
}

void BrandedPageBackground::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    const ColorScheme& s = theme.colors;
    const bool dark = theme.isDark();
    // A colour given at construction wins over the theme's and stays the same through theme
    // switches.
    const QColor base = m_background.value_or(theme.pageBackground);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());

    if (m_look != BackgroundLook::emblem) {
        const bool danger = m_look == BackgroundLook::dangerGradient;
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        // The ends are the base mixed with a little accent, 10% here in a light theme, and the
        // middle is the pure base. The danger look uses the error colour at both ends.
        gradient.setColorAt(0, ui::lerpColor(base, danger ? s.error : s.primary, dark ? 0.18 : 0.10));
        gradient.setColorAt(0.5, base);
        gradient.setColorAt(1, ui::lerpColor(base, danger ? s.error : s.secondary, dark ? 0.12 : 0.08));
        p.fillRect(rect(), gradient);
        return;
    }

    QLinearGradient tint(rect().topLeft(), rect().bottomRight());
    tint.setColorAt(0, ui::lerpColor(base, s.primary, dark ? 0.11 : 0.065));
    tint.setColorAt(0.52, base);
    tint.setColorAt(1, ui::lerpColor(base, s.secondary, dark ? 0.06 : 0.045));
    p.fillRect(rect(), tint);

    // On a page 400 wide the square runs from x 208 to 468 and from y -78 to 182, so its centre is
    // at (338, 52) and the rings are cut off at the right and top edges.
    const QRectF emblem(width() + kEmblemBeyondRight - kEmblem, -kEmblemAbove, kEmblem, kEmblem);
    p.save();
    // Fades the rings and the shield alike. The restore() below ends it, since the ring at the
    // left carries its own opacity in its colour.
    p.setOpacity(dark ? 0.16 : 0.13);
    p.setPen(QPen(s.primary, scaledSpacing(1.2)));
    p.setBrush(Qt::NoBrush);
    for (double ring : kRings) p.drawEllipse(emblem.center(), ring / 2, ring / 2);
    const double shield = scaledIconSize(42);
    ui::paintIcon(p, QRectF(emblem.center() - QPointF(shield, shield) / 2, QSizeF(shield, shield)),
                  ui::Icon::material(u"shield"), s.primary, shield);
    p.restore();

    p.setPen(QPen(ui::withOpacity(s.secondary, dark ? 0.07 : 0.09), 2));
    p.setBrush(Qt::NoBrush);
    // Spans x -105 to 75, so only its right-hand part shows.
    p.drawEllipse(QRectF(-kCircleBeyondLeft, kCircleBelowTop, kCircle, kCircle));
}

}  // namespace qm
