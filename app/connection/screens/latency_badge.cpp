#include "app/connection/screens/latency_badge.h"

#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/lerp.h"

#include <QPainter>

#include <cmath>

namespace qm {
namespace {

constexpr double kSpinnerSize = 12;
constexpr double kIconSize = 14;
constexpr double kPaddingX = 6;
constexpr double kPaddingY = 3;
constexpr double kGap = 4;
constexpr double kRadius = 6;
constexpr Millis kSpinPeriod{1200};

const QColor kRed(0xF44336);
const QColor kGreen(0x4CAF50);

QFont badgeFont() { return fixedTextFont(TextRole::caption); }

}  // namespace

LatencyBadgeLook latencyBadgeLook(const std::optional<CountryProbeProgress>& progress) {
    if (!progress || (!progress->bestLatencyMs && progress->finished < progress->total)) return {.spinner = true};
    if (!progress->bestLatencyMs) return {.icon = ui::Icon::material(u"signal_cellular_off"), .color = kRed};
    const std::int64_t best = *progress->bestLatencyMs;
    const bool slow = best > kSlowLatencyMs;
    return {.icon = ui::Icon::material(slow ? u"signal_cellular_alt_1_bar" : u"signal_cellular_alt"),
            .color = slow ? kRed : kGreen,
            // The measured figure itself: whole milliseconds.
            .text = QString::number(best) + QStringLiteral(" ms")};
}

LatencyBadge::LatencyBadge(std::optional<CountryProbeProgress> progress, QWidget* parent)
    : QWidget(parent), m_spin(new ui::AnimationController(kSpinPeriod, this)) {
    setObjectName(QStringLiteral("latency-badge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_spin, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    setProgress(progress);
}

void LatencyBadge::setProgress(std::optional<CountryProbeProgress> progress) {
    LatencyBadgeLook look = latencyBadgeLook(progress);
    if (look == m_look && m_spin->isAnimating() == (look.spinner && isVisible())) return;
    m_look = std::move(look);
    updateSpin();
    updateGeometry();
    update();
}

void LatencyBadge::updateSpin() {
    if (m_look.spinner && isVisible()) {
        if (!m_spin->isAnimating()) m_spin->repeat(false);
    } else {
        m_spin->stop();
    }
}

void LatencyBadge::showEvent(QShowEvent*) { updateSpin(); }
void LatencyBadge::hideEvent(QHideEvent*) { updateSpin(); }

QColor LatencyBadge::chipColor() const {
    return m_look.spinner ? ui::withOpacity(ActiveTheme::instance().colors().outline, 0.6) : m_look.color;
}

QSize LatencyBadge::sizeHint() const {
    double width = m_look.spinner ? kSpinnerSize : kIconSize;
    if (!m_look.text.isEmpty()) width += kGap + QFontMetricsF(badgeFont()).horizontalAdvance(m_look.text);
    const double height = std::max(kIconSize, QFontMetricsF(badgeFont()).height());
    return QSize(int(std::ceil(width + 2 * kPaddingX)), int(std::ceil(height + 2 * kPaddingY)));
}

void LatencyBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = chipColor();
    paintBox(painter, rect(), kRadius, ui::withOpacity(color, 0.1));
    if (m_look.spinner) {
        const QRectF box(kPaddingX, (height() - kSpinnerSize) / 2, kSpinnerSize, kSpinnerSize);
        paintSpinner(painter, box, color, 2, m_spin->value());
        return;
    }
    const QRectF icon(kPaddingX, (height() - kIconSize) / 2, kIconSize, kIconSize);
    ui::paintIcon(painter, icon, m_look.icon, color, kIconSize);
    if (m_look.text.isEmpty()) return;
    painter.setFont(badgeFont());
    painter.setPen(color);
    painter.drawText(QRectF(icon.right() + kGap, 0, width() - icon.right() - kGap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_look.text);
}

}  // namespace qm
