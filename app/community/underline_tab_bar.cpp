/*
 * Paints a row of text tabs and turns clicks into selection changes. setCurrentIndex keeps the old
 * tab in m_from and runs m_slide from 0 to 1; each value change repaints, and paintEvent places
 * the indicator between the two tabs. Painting and hit testing both go through tabRect, so a click
 * lands on the tab drawn there in either layout direction.
 */
#include "app/community/underline_tab_bar.h"

#include "app/kit/active_theme.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/curve.h"

#include <QMouseEvent>
#include <QPainter>

namespace qm {
namespace {
constexpr Millis kSlideDuration{300};
QFont tabFont() { return textFont(TextRole::body, QFont::DemiBold); }
}  // namespace

UnderlineTabBar::UnderlineTabBar(QStringList labels, QWidget* parent)
    : QWidget(parent), m_labels(std::move(labels)), m_slide(new ui::AnimationController(kSlideDuration, this)) {
    setObjectName(QStringLiteral("tab-bar"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // At 1 the slide is over, so the first paint shows the indicator at rest.
    m_slide->setValue(1);
    connect(m_slide, &ui::AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void UnderlineTabBar::setCurrentIndex(int index) {
    // Choosing the current tab again neither restarts the slide nor emits the signal.
    if (index < 0 || index >= m_labels.size() || index == m_current) return;
    m_from = std::exchange(m_current, index);
    m_slide->setValue(0);
    m_slide->animateTo(1, kSlideDuration);
    update();
    Q_EMIT currentChanged(index);
}

void UnderlineTabBar::setLabels(const QStringList& labels) {
    m_labels = labels;
    update();
}

QSize UnderlineTabBar::sizeHint() const { return QSize(200, int(std::ceil(scaledSpacing(48)))); }

QRectF UnderlineTabBar::tabRect(int index) const {
    // The floor of 1 avoids a division by zero when there are no labels.
    const double width = double(this->width()) / std::max<qsizetype>(1, m_labels.size());
    // Right-to-left mirrors the position: with three tabs in 300 px, index 0 becomes visual 2 and
    // starts at 200.
    const int visual = layoutDirection() == Qt::RightToLeft ? int(m_labels.size()) - 1 - index : index;
    return QRectF(width * visual, 0, width, height());
}

void UnderlineTabBar::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(tabFont());
    for (int i = 0; i < m_labels.size(); ++i) {
        p.setPen(i == m_current ? colors.primary : colors.onSurfaceVariant);
        p.drawText(tabRect(i), Qt::AlignCenter, m_labels[i]);
    }
    p.fillRect(QRectF(0, height() - 1, width(), 1), colors.outlineVariant);
    const double t = ui::Curve::easeInOut().transform(m_slide->value());
    const QRectF from = tabRect(m_from);
    const QRectF to = tabRect(m_current);
    // Going from a tab at 0 to one at 200, t = 0.5 puts the left edge at 100.
    const double left = from.left() + (to.left() - from.left()) * t;
    p.fillRect(QRectF(left, height() - kIndicatorThickness, to.width(), kIndicatorThickness), colors.primary);
}

void UnderlineTabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < m_labels.size(); ++i) {
        if (tabRect(i).contains(event->position())) {
            // Must come before setCurrentIndex, after which i always equals m_current.
            if (i != m_current) tapHaptic();
            setCurrentIndex(i);
            return;
        }
    }
}

}  // namespace qm
