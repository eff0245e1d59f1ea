/*
 * Draws a rounded, bordered box around a progress ring or a short text. Both constructors use
 * boxLayout() for the scaled padding and differ only in the widget they put in it. paintEvent()
 * reads the theme afresh each time, so a theme change needs no more than the repaint both
 * constructors connect.
 */
#include "app/commerce/status_box.h"

#include "app/kit/text.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "platform/toolkit/ui/lerp.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/progress_indicator.h"

#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 14;
constexpr double kRingSize = 28;

QVBoxLayout* boxLayout(QWidget* box) {
    // The layout installs itself on the box, and addWidget() then makes the box the parent and
    // owner of the ring or label.
    auto* column = new QVBoxLayout(box);
    const int padding = int(scaledSpacing(24));
    column->setContentsMargins(padding, padding, padding, padding);
    return column;
}

}  // namespace

StatusBox::StatusBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shop-loading-box"));
    auto* ring = new ui::ProgressIndicator(ui::ProgressIndicator::Shape::circular);
    ring->setFixedSize(int(kRingSize), int(kRingSize));
    boxLayout(this)->addWidget(ring, 0, Qt::AlignCenter);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

StatusBox::StatusBox(const QString& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("shop-empty-box"));
    auto* label = new Text(text, textFont(TextRole::body), Text::muted());
    label->setAlignment(Qt::AlignCenter);
    label->setMaxLines(3);
    boxLayout(this)->addWidget(label);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void StatusBox::paintEvent(QPaintEvent*) {
    const AppTheme& theme = ActiveTheme::instance().theme();
    QPainter p(this);
    // The half-pixel inset puts a line of width 1 on whole pixels: in a box 100 wide the edges run
    // at 0.5 and 99.5, so the line covers 0 to 1 and 99 to 100.
    paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, theme.colors.surface,
             ui::withOpacity(theme.colors.outline, 0.3), 1);
}

}  // namespace qm
