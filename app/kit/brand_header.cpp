/*
 * Lays out a page's banner as a row and paints the tinted, bordered card behind it. Sizes that
 * depend on the responsive metrics are set in fitToMetrics(), at construction and again when the
 * metrics change. Colours are read from the active theme in paintEvent(), so a theme switch only
 * has to trigger a repaint.
 */
#include "app/kit/brand_header.h"

#include "app/kit/active_theme.h"
#include "app/kit/icon_button.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "platform/toolkit/ui/asset_image.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace qm {

namespace {
constexpr int kLogoSize = 34;
constexpr double kLogoRadius = 12;
constexpr CornerRadii kCorners{8, 32, 32, 8};
}  // namespace

BrandHeader::BrandHeader(const QString& title, HeaderActions actions, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("brand-header"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(16, 12, 16, 12);
    const int logoSize = int(std::lround(scaledSpacing(kLogoSize)));
    // Twice the side of the logo's box, so 68 for a box of 34. It is fixed here; fitToMetrics()
    // later changes the box but not this size.
    m_logo = new ui::AssetImage(QString::fromLatin1(kLogoAsset), QSize(logoSize * 2, logoSize * 2));
    // Needs both the row and the logo, so it can't run any earlier.
    fitToMetrics();
    m_row->addWidget(m_logo);
    if (!title.isEmpty()) {
        m_title = new QLabel(title);
        m_title->setTextFormat(Qt::PlainText);
        m_title->setFont(kitFont(23, QFont::Bold));
        // Sized to its text, so it stays beside the logo when its text runs the other way
        // from the layout (a Latin name right to left); a label aligns by its text's direction.
        m_row->addWidget(m_title);
    }
    // Takes up the free width, which keeps the logo and title at the leading end and pushes the
    // actions to the trailing one.
    m_row->addStretch(1);
    // Adding the bell to the row makes it a child of the header, which from then on deletes it.
    if (actions.bell) m_row->addWidget(actions.bell);
    if (actions.onRefresh) {
        auto* refresh = new IconButton(actions.refreshKey, ui::Icon::material(u"refresh"), IconButtonStyle::headerAction(),
                                       std::move(actions.onRefresh));
        refresh->setTooltip(actions.refreshTooltip);
        m_row->addWidget(refresh);
    }
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    connect(&ResponsiveMetricsNotifier::instance(), &ResponsiveMetricsNotifier::changed, this, &BrandHeader::fitToMetrics);
}

void BrandHeader::fitToMetrics() {
    m_row->setSpacing(int(std::lround(scaledSpacing(12))));
    // Widget sizes are whole pixels, so a scaled side of 37.4 becomes 37; the corner radius below
    // can stay fractional.
    const int logoSize = int(std::lround(scaledSpacing(kLogoSize)));
    m_logo->setFixedSize(logoSize, logoSize);
    m_logo->setCornerRadius(scaledSpacing(kLogoRadius));
}

void BrandHeader::paintEvent(QPaintEvent*) {
    const ColorScheme& s = ActiveTheme::instance().colors();
    if (m_title) {
        // The label draws itself with its own palette, so it has to be given the theme's colour.
        // Qt ignores a palette equal to the current one, so this doesn't set off repaint after
        // repaint.
        QPalette palette = m_title->palette();
        palette.setColor(QPalette::WindowText, s.onSurface);
        m_title->setPalette(palette);
    }
    QPainter p(this);
    // The tint runs from the leading edge; the corners trade sides with it right to left.
    const QRectF box = rect();
    const Qt::LayoutDirection direction = layoutDirection();
    // Both points lie at y 0, so the colour changes only across the width.
    QLinearGradient gradient(QPointF(ui::visualX(direction, box, box.left()), 0),
                             QPointF(ui::visualX(direction, box, box.right()), 0));
    gradient.setColorAt(0, ui::withOpacity(s.primaryContainer, 0.64));
    gradient.setColorAt(1, s.surface);
    // Right to left, each corner takes the radius of its horizontal neighbour, so the shape
    // mirrors along with the gradient.
    const CornerRadii corners = direction == Qt::RightToLeft
                                    ? CornerRadii{kCorners.topRight, kCorners.topLeft, kCorners.bottomRight, kCorners.bottomLeft}
                                    : kCorners;
    paintBox(p, box, corners, gradient, s.outlineVariant, 1);
}

}  // namespace qm
