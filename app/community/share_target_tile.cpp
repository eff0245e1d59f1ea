/*
 * Paints one selectable share target by hand: a box, an icon disc, an elided name and, when
 * selected, a check mark. The tile only shows its selection and never changes it itself; a tap
 * calls the callback, and the owner answers through setSelected. Changes to the name, the
 * selection or the theme ask for a repaint.
 */
#include "app/community/share_target_tile.h"

#include "app/kit/active_theme.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "app/kit/palettes.h"
#include "platform/toolkit/ui/lerp.h"

#include <QMouseEvent>
#include <QPainter>

namespace qm {
namespace {

const QColor kPurple = palette::color(palette::share::system);
constexpr double kRadius = 12;
constexpr double kCircle = 40;
constexpr double kPadding = 12;

}  // namespace

ShareTargetTile::ShareTargetTile(ui::Icon icon, QColor color, QString name, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color)), m_name(std::move(name)), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void ShareTargetTile::setName(const QString& name) {
    if (std::exchange(m_name, name) != name) update();
}

void ShareTargetTile::setSelected(bool selected) {
    if (std::exchange(m_selected, selected) != selected) update();
}

// The height is the 40 disc with 12 above and below, 64 in all.
QSize ShareTargetTile::sizeHint() const { return QSize(240, int(kCircle + 2 * kPadding)); }

void ShareTargetTile::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 keeps the selected tile's border, which is 2 wide and centred on the edge,
    // from being cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_selected) paintBox(p, box, kRadius, ui::withOpacity(kPurple, 0.08), kPurple, 2);
    else paintBox(p, box, kRadius, Qt::transparent, ui::withOpacity(colors.outline, 0.2), 1);

    const QRectF circle(box.left() + kPadding, box.center().y() - kCircle / 2, kCircle, kCircle);
    IconDiscView(tintedDiscStyle(Text::fixed(m_color), kCircle, -1, scaledIconSize(22), 0.1), m_icon).paint(p, circle);

    const double checkSize = scaledIconSize(22);
    const QRectF check(box.right() - kPadding - checkSize, box.center().y() - checkSize / 2, checkSize, checkSize);
    if (m_selected) ui::paintIcon(p, check, ui::Icon::material(u"check_circle"), kPurple, checkSize);
    p.setPen(colors.onSurface);
    p.setFont(textFont(TextRole::title, QFont::Medium));
    // The check mark's room is kept free even when it isn't drawn, so the name doesn't shift or
    // elide differently on selection. At width 240 with a check of 22, the disc ends at 53 and the
    // check starts at 205, which leaves the name 128 from 65 on.
    const QRectF text(circle.right() + kPadding, box.top(), check.left() - circle.right() - 2 * kPadding, box.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(m_name, Qt::ElideRight, int(text.width())));
}

// A release outside the tile cancels the tap, and an empty callback is allowed.
void ShareTargetTile::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
}

}  // namespace qm
