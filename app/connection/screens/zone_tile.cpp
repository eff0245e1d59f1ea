/*
 * Measures and paints the rows of the zone list straight onto a painter, without a widget per row.
 * ZoneTilePainter takes a row's data from the model, pairs it with a cached style and hands both
 * to a short-lived ZoneTileView. Measuring and painting lay out the words through the same helper,
 * so both use the same fonts. All positions are worked out left to right and mirrored only when
 * drawn. The style is built on first use and dropped when the theme changes.
 */
#include "app/connection/screens/zone_tile.h"

#include "app/connection/screens/latency_badge.h"
#include "app/connection/screens/zone_list_model.h"
#include "app/kit/active_theme.h"
#include "app/kit/badge.h"
#include "app/kit/fixed_lengths.h"
#include "app/kit/icon_disc.h"
#include "app/kit/text_block.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon.h"
#include "platform/toolkit/ui/kit_theme.h"
#include "platform/toolkit/ui/lerp.h"
#include "platform/toolkit/ui/mirroring.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

struct Words {
    TextBlock title;
    TextBlock subtitle;

    // The gap is counted even when the subtitle is empty.
    double height(double gap) const { return title.height() + gap + subtitle.height(); }
};

Words wordsOf(const ZoneTileData& data, const ZoneTileStyle& style, double width) {
    // Only a chosen country's name stands out; the automatic choice shows its check alone.
    const bool bold = data.selected && data.kind == ZoneTileKind::country;
    return {layoutText(data.title, bold ? style.selectedTitleFont : style.titleFont, width, 1),
            layoutText(data.subtitle, style.subtitleFont, width, 1)};
}

}  // namespace

// Resolves lengths, fonts and colours once, so painting a row looks nothing up. The divider's
// measures come from the global kit theme and the rest of the colours from `theme`, so a result is
// valid only as long as both stay as they are.
ZoneTileStyle zoneTileStyle(const AppTheme& theme) {
    const ColorScheme& colors = theme.colors;
    const ui::DividerStyle& divider = ui::KitTheme::instance().styles().divider;
    return {
        .padding = QMarginsF(fixedSymmetricPadding(20, 8)),
        .gap = double(fixedLength(16)),
        .lineGap = double(fixedLength(2)),
        .markGap = double(fixedLength(8)),
        .leadingSize = double(fixedLength(40)),
        .leadingIconSize = double(fixedLength(22)),
        .glyphFont = fixedTextFont(TextRole::headline, QFont::Normal),
        .automaticTone = colors.success,
        .flagFill = ui::withOpacity(colors.primaryContainer, 0.3),
        .titleFont = fixedTextFont(TextRole::title, QFont::Normal),
        .selectedTitleFont = fixedTextFont(TextRole::title, QFont::DemiBold),
        .subtitleFont = fixedTextFont(TextRole::label),
        .titleColor = colors.onSurface,
        .subtitleColor = colors.onSurfaceVariant,
        .markSize = double(fixedLength(24)),
        .checkColor = colors.primary,
        .uncheckedColor = ui::withOpacity(colors.outline, 0.3),
        .restrictedOpacity = 0.4,
        .pressedOverlay = ui::withOpacity(colors.onSurface, 0.06),
        .dividerInset = double(fixedLength(20)),
        .dividerSpace = divider.space,
        .dividerThickness = divider.thickness,
        .dividerColor = divider.color,
    };
}

// The words get what the paddings, the disc and the gap leave: with side paddings of 20, a disc of
// 40 and a gap of 16, a width of 360 leaves 264. The tallest of disc, words, mark and badge then
// sets the height.
int ZoneTileView::heightForWidth(int width) const {
    const ZoneTileStyle& s = m_style;
    if (m_data.kind == ZoneTileKind::divider) return int(std::ceil(s.dividerSpace));
    const double inner = width - s.padding.left() - s.padding.right() - s.leadingSize - s.gap;
    const double words = wordsOf(m_data, s, std::max(1.0, inner)).height(s.lineGap);
    // Only the badge's size is read here, so the spinner phase does not matter and 0 will do.
    const double badge = latencyBadgeView(m_data.progress, 0).size().height();
    const double content = std::max({s.leadingSize, words, s.markSize, badge});
    // Rounded up, since rounding down could cut a fraction of a pixel off the content.
    return int(std::ceil(s.padding.top() + content + s.padding.bottom()));
}

void ZoneTileView::paint(QPainter& painter, const QRect& rect, Qt::LayoutDirection direction, bool pressed,
                         double spinnerPhase) const {
    const ZoneTileStyle& s = m_style;
    const QRectF outer(rect);
    // Everything below computes left-to-right boxes inside the row; this flips a box for
    // right-to-left layouts. A box drawn without it would stay on the wrong side there.
    const auto place = [&](const QRectF& logical) { return ui::visualRect(direction, outer, logical); };
    // Returns before painter.save(), so this branch needs no restore.
    if (m_data.kind == ZoneTileKind::divider) {
        const double top = outer.top() + (outer.height() - s.dividerThickness) / 2;
        painter.fillRect(QRectF(outer.left() + s.dividerInset, top, outer.width() - 2 * s.dividerInset, s.dividerThickness),
                         s.dividerColor);
        return;
    }

    painter.save();
    // Set before anything is drawn, so it also weakens the pressed overlay: 0.06 at an opacity of
    // 0.4 shows as about 0.024. The restore at the end keeps it from reaching the next row.
    if (m_data.restricted) painter.setOpacity(s.restrictedOpacity);
    if (pressed) painter.fillRect(outer, s.pressedOverlay);
    const QRectF inner = outer.marginsRemoved(s.padding);
    const double middle = inner.center().y();

    const QRectF disc(inner.left(), middle - s.leadingSize / 2, s.leadingSize, s.leadingSize);
    if (m_data.kind == ZoneTileKind::automatic) {
        IconDiscView({.side = s.leadingSize, .iconSize = s.leadingIconSize, .tone = Text::fixed(s.automaticTone), .tint = 0.1},
                     ui::Icon::material(u"auto_fix_high"))
            .paint(painter, place(disc));
    } else {
        IconDiscView view({.side = s.leadingSize, .fill = Text::fixed(s.flagFill), .glyphFont = s.glyphFont});
        view.setGlyph(m_data.flag);
        view.paint(painter, place(disc));
    }
    const double left = disc.right() + s.gap;

    // The free right edge, moved left by each trailing part. For a country with an inner edge at
    // 340, a mark of 24, a mark gap of 8 and a badge 50 wide, it goes 340, 316, 308, 258, and the
    // gap of 16 before the words leaves 242.
    double right = inner.right();
    // Draws an icon against the free edge and moves that edge to the icon's left side, so marks
    // must be drawn from the outside in.
    const auto mark = [&](const ui::Icon& icon, const QColor& color) {
        const QRectF box(right - s.markSize, middle - s.markSize / 2, s.markSize, s.markSize);
        ui::paintIcon(painter, place(box), icon, color, s.markSize);
        right = box.left();
    };
    if (m_data.kind == ZoneTileKind::automatic) {
        // An automatic row that is not selected draws no mark at all, while a country shows an
        // empty circle in that case.
        if (m_data.selected) mark(ui::Icon::material(u"check_circle"), s.automaticTone);
    } else {
        if (m_data.selected) mark(ui::Icon::material(u"check_circle"), s.checkColor);
        else mark(ui::Icon::material(u"radio_button_unchecked"), s.uncheckedColor);
        right -= s.markGap;
        const BadgeView badge = latencyBadgeView(m_data.progress, spinnerPhase);
        const QSizeF size = badge.size();
        badge.paint(painter, place(QRectF(right - size.width(), middle - size.height() / 2, size.width(), size.height())),
                    direction);
        right -= size.width();
    }
    // The gap is taken only if something trailing was drawn; otherwise the words may run to the
    // inner edge.
    if (right < inner.right()) right -= s.gap;

    // In a very narrow row the trailing parts can pass `left`; the floor of 1 keeps the layout
    // width positive.
    const double width = std::max(1.0, right - left);
    const Words words = wordsOf(m_data, s, width);
    // Centres title and subtitle as one block. With heights of 20 and 14 and a line gap of 2 the
    // block is 36 high: the title starts 18 above the middle and the subtitle 4 below it.
    double top = middle - words.height(s.lineGap) / 2;
    words.title.paint(painter, place(QRectF(left, top, width, words.title.height())), s.titleColor, direction);
    top += words.title.height() + s.lineGap;
    words.subtitle.paint(painter, place(QRectF(left, top, width, words.subtitle.height())), s.subtitleColor, direction);
    painter.restore();
}

// Builds the style lazily from a const method, hence the mutable cache. The reference holds until
// themeChanged resets the cache, so callers use it at once and do not store it.
const ZoneTileStyle& ZoneTilePainter::style() const {
    if (!m_style) m_style = zoneTileStyle(ActiveTheme::instance().theme());
    return *m_style;
}

int ZoneTilePainter::heightForWidth(const QModelIndex& index, int width) const {
    // ZoneTileView keeps references to the data and the style, so it is created and used within
    // one expression.
    return ZoneTileView(ZoneListModel::tileAt(index), style()).heightForWidth(width);
}

void ZoneTilePainter::paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const {
    const ZoneTileData& data = ZoneListModel::tileAt(index);
    // The divider is a row of the list too, but never shows as pressed. Without a phase function
    // the waiting badges are drawn at phase 0.
    ZoneTileView(data, style()).paint(painter, rect, state.direction, state.pressed && data.kind != ZoneTileKind::divider,
                                      m_spinnerPhase ? m_spinnerPhase() : 0);
}

}  // namespace qm
