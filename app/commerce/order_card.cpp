/*
 * Measures and paints order rows straight from a list model, without a widget for each row. The
 * height and the painting both take their numbers from one geometry function, so they agree as
 * long as new parts are placed there. Painting mirrors that geometry for right-to-left, shifts and
 * fades it by the row's entry progress, and then draws the parts in card coordinates.
 */
#include "app/commerce/order_card.h"

#include "app/commerce/order_rules.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/text_block.h"
#include "app/kit/type_scale.h"
#include "app/l10n/bidi_text.h"
#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/curve.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QFontDatabase>
#include <QPainter>

#include <algorithm>

namespace qm {
namespace {

// The English age stays one piece after the bullet in a right-to-left card.
QString timeLine(const QString& timeText) { return QStringLiteral("• ") + isolated(timeText); }

// Padding, status box and gap are passed through scaledSpacing where they are used, while the
// radius and the rise are taken as they are. The rise has to be the same figure in heightForWidth
// and in paint.
constexpr double kPadding = 16;
constexpr double kRadius = 16;
constexpr double kStatusBox = 48;
constexpr double kGap = 12;
constexpr double kRise = 20;

// The status in its colour on a faint pill of it; fixed, as the card's other small print.
BadgeView statusPill(const QString& label, const QColor& color) {
    // Also used by geometryFor with an empty colour, just to learn the pill's size. The label and
    // padding must therefore settle the size, not the colour.
    BadgeStyle style = tintedBadgeStyle(Text::fixed(color), fixedTextFont(TextRole::small, QFont::DemiBold), -1, 0.1);
    style.padding = QMarginsF(10, 4, 10, 4);
    BadgeView pill(std::move(style));
    pill.setText(label);
    return pill;
}

QFont monoFont(double pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(pixelSize));
    return font;
}

}  // namespace

// Places are relative to the card's top left corner and laid out left to right. The two text
// blocks are laid out at the same widths as their rectangles, so both must change together.
struct OrderCard::Geometry {
    QRectF card;
    QRectF statusBox;
    QRectF nameRect;
    QRectF timeRect;
    QRectF idIcon;
    QRectF idRect;
    double dividerY = 0;
    QRectF badge;
    QRectF total;    // the total's text
    QRectF chevron;  // after the total, at the trailing edge
    TextBlock name;
    TextBlock id;
    double height = 0;
};

// The first function gives the row's key and the second its words. The age is not among the words.
OrderCard::Model* OrderCard::makeModel(QObject* parent) {
    return new Model([](const Content& content) { return content.orderId; },
                     [](const Content& content) {
                         return QStringList{content.productName, content.orderId, content.statusLabel, content.totalText}.join(
                             QLatin1Char(' '));
                     },
                     parent);
}

// The model is held by reference and must outlive this painter. The animation is a guarded pointer
// that turns null if the animation is deleted, and the cards are then drawn fully entered.
OrderCard::OrderCard(const Model& model, ui::AnimationController* listAnimation)
    : m_model(model), m_listAnimation(listAnimation) {}

double OrderCard::entryProgress(int index, double listValue) {
    // Each row starts 0.08 later and takes 0.3 of the list's run. Row 2 runs from 0.16 to 0.46, so
    // at 0.31 it is halfway before easing. From row 12 on the start is held at 0.9 and the end at
    // 1, so those rows enter together. The end stays above the start, so the division below is
    // never by zero.
    const double start = std::clamp(0.08 * index, 0.0, 0.9);
    const double end = std::clamp(start + 0.3, start, 1.0);
    if (listValue <= start) return 0;
    if (listValue >= end) return 1;
    return ui::Curve::easeOutCubic()((listValue - start) / (end - start));
}

OrderCard::Geometry OrderCard::geometryFor(const Content& content, double width) {
    Geometry g;
    const double pad = scaledSpacing(kPadding);
    const double box = scaledSpacing(kStatusBox);
    const double gap = scaledSpacing(kGap);
    const QFont nameFont = fixedTextFont(TextRole::title);
    const QFont timeFont = fixedTextFont(TextRole::small);
    const QFontMetricsF timeMetrics(timeFont);
    const double left = pad + box + gap;
    const double right = width - pad;
    const QString timeText = timeLine(content.timeText);
    // An empty age takes no width, which leaves the name the whole line apart from the fixed 8 px
    // gap.
    const double timeWidth = content.timeText.isEmpty() ? 0 : timeMetrics.horizontalAdvance(timeText) + 1;
    // The product's name and the order's id are the service's words, read in their own direction.
    g.name = layoutText(content.productName, nameFont, right - left - timeWidth - 8, 2, TextOrigin::outside);
    // At a scale of 1, a card 360 wide has its text from 76 to 344. An age 60 wide leaves the name
    // 344 - 76 - 60 - 8 = 200.
    g.nameRect = QRectF(left, pad, right - left - timeWidth - 8, g.name.height());
    g.timeRect = QRectF(right - timeWidth, pad, timeWidth, QFontMetricsF(nameFont).lineSpacing());
    // At least one line is reserved, so the age keeps its place above the id even when the name is
    // shorter than a line.
    double y = pad + std::max(g.name.height(), QFontMetricsF(nameFont).lineSpacing()) + 6;
    const double idIcon = 12;
    g.id = layoutText(content.orderId, monoFont(12), right - left - idIcon - 6, 2, TextOrigin::outside);
    g.idIcon = QRectF(left, y, idIcon, QFontMetricsF(monoFont(12)).lineSpacing());
    g.idRect = QRectF(left + idIcon + 6, y, right - left - idIcon - 6, g.id.height());
    // The divider goes below whichever ends lower, the id or the status box. At a scale of 1 the
    // box ends at 64, so the divider is never above 76.
    y = std::max(y + g.id.height(), pad + box) + gap;
    g.dividerY = y;
    y += gap;
    g.badge = QRectF(QPointF(pad, y), statusPill(content.statusLabel, {}).size());
    const double chevron = 12;
    // The total fills the space between badge and chevron. In a card 360 wide with an 80 wide
    // badge, at a scale of 1, it runs from 96 to 324 and the chevron starts at 332.
    g.total = QRectF(pad + g.badge.width(), y, right - pad - g.badge.width() - chevron - 8, g.badge.height());
    g.chevron = QRectF(right - chevron, y, chevron, g.badge.height());
    g.statusBox = QRectF(pad, pad, box, box);
    g.height = y + g.badge.height() + pad;
    g.card = QRectF(0, 0, width, g.height);
    return g;
}

// Below each card: the room its rise starts from, then the gap to the next card.
int OrderCard::heightForWidth(const QModelIndex& index, int width) const {
    // Rounded up so that a fractional height does not cut the card's last pixel row.
    return int(std::ceil(geometryFor(m_model.at(index.row()), width).height + kRise + scaledSpacing(kGap)));
}

void OrderCard::paint(QPainter& p, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const {
    const Content& content = m_model.at(index.row());
    const AppTheme& theme = ActiveTheme::instance().theme();
    const ColorScheme& colors = theme.colors;
    const double progress = m_listAnimation ? entryProgress(index.row(), m_listAnimation->value()) : 1.0;
    // A copy of its own for this paint, since the loop below overwrites the places with their
    // mirrored ones.
    Geometry g = geometryFor(content, rect.width());
    // Worked out left to right; right to left every part trades sides within the card.
    for (QRectF* part : {&g.statusBox, &g.nameRect, &g.timeRect, &g.idIcon, &g.idRect, &g.badge, &g.total, &g.chevron})
        *part = ui::visualRect(state.direction, g.card, *part);
    // Paired with the restore at the end, so the direction, opacity and offset set here do not
    // carry over to the next row.
    p.save();
    // Text alignments follow the painter's direction, as the parts' places do.
    p.setLayoutDirection(state.direction);
    // Multiplied into the opacity already set, so a fade applied by the caller still counts.
    p.setOpacity(p.opacity() * progress);
    // At progress 0 the card sits 20 px low and at 0.5 it sits 10 px low. That stays within the
    // extra room heightForWidth adds. After this, drawing uses card coordinates.
    p.translate(rect.left(), rect.top() + kRise * (1 - progress));
    paintBox(p, g.card, kRadius, theme.cardColor, ui::withOpacity(colors.outlineVariant, 0.5), 1);

    const QColor statusColor = orderStatusColor(content.status, colors);
    // A status colour equal to the plain text colour is taken to mean that the status has no
    // colour of its own; its box then gets the surface colour instead of a tint.
    const bool styled = statusColor != colors.onSurface;
    IconDiscStyle statusBox = tintedDiscStyle(Text::fixed(statusColor), g.statusBox.width(), 12, 24, 0.05);
    if (!styled) statusBox.fill = [](const AppTheme& t) { return t.colors.surface; };
    IconDiscView(std::move(statusBox), orderStatusIcon(content.status)).paint(p, g.statusBox);

    g.name.paint(p, g.nameRect, colors.onSurface, state.direction);
    // Without this check an empty age would still draw its bullet.
    if (!content.timeText.isEmpty()) {
        p.setPen(ui::withOpacity(colors.onSurface, 0.6));
        p.setFont(fixedTextFont(TextRole::small));
        p.drawText(g.timeRect, Qt::AlignRight | Qt::AlignVCenter, timeLine(content.timeText));
    }

    ui::paintIcon(p, g.idIcon, ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF02B),
                  ui::withOpacity(colors.onSurface, 0.5), 11);
    g.id.paint(p, g.idRect, ui::withOpacity(colors.onSurface, 0.7), state.direction);

    p.setPen(QPen(ui::withOpacity(colors.outlineVariant, 0.4), 1));
    // The line is inset equally on both sides, so it looks the same in either direction and is
    // left out of the mirroring above.
    p.drawLine(QPointF(scaledSpacing(kPadding), g.dividerY), QPointF(rect.width() - scaledSpacing(kPadding), g.dividerY));

    // The same pill that geometryFor measured, now in its real colour, so it fits the badge's
    // rectangle.
    statusPill(content.statusLabel, statusColor).paint(p, g.badge, state.direction);

    p.setPen(colors.primary);
    p.setFont(fixedTextFont(TextRole::title, QFont::Bold));
    p.drawText(g.total, Qt::AlignRight | Qt::AlignVCenter, content.totalText);
    ui::paintIcon(p, g.chevron, ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 0xF054), ui::withOpacity(colors.onSurface, 0.5),
                  g.chevron.width());
    p.restore();
}

}  // namespace qm
