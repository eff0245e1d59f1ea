/*
 * Paints the wallet's transaction rows from a model of ready-made texts, icons and colours.
 * Measuring and painting both build a fresh tile view for the row, so the height always belongs to
 * what is drawn. The theme-dependent look is computed once and kept until the theme changes; each
 * row then puts its own colour on a copy.
 */
#include "app/commerce/transaction_tile.h"

#include "app/kit/active_theme.h"
#include "app/kit/card_styles.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/lerp.h"

namespace qm {

TransactionTile::Model* TransactionTile::makeModel(QObject* parent) {
    return new Model([](const Content& content) { return content.id; },
                     [](const Content& content) {
                         return QStringList{content.title, content.subtitle, content.amount}.join(QLatin1Char(' '));
                     },
                     parent);
}

ListTileStyle TransactionTile::style(const AppTheme& theme) {
    const ColorScheme& colors = theme.colors;
    ListTileStyle style;
    style.surface = cardStyle({.kind = CardKind::outlined}, theme);
    style.surface.borderColor = ui::withOpacity(colors.outlineVariant, 0.3);
    style.surface.margin = scaledSymmetricPadding(0, 8);
    style.padding = scaledPaddingAll(12);
    style.gap = scaledSpacing(12);
    style.lineGap = scaledSpacing(2);
    style.minHeight = scaledSpacing(80);
    style.leadingBox = scaledSpacing(40);
    // Half the side of the box turns it into a circle: a box of 40 gets a radius of 20.
    style.leadingRadius = style.leadingBox / 2;
    style.leadingIconSize = scaledIconSize(20);
    style.titleFont = fixedTextFont(TextRole::emphasis, QFont::Medium);
    style.subtitleFont = fixedTextFont(TextRole::small);
    style.trailingFont = fixedTextFont(TextRole::emphasis, QFont::Bold);
    style.titleColor = colors.onSurface;
    style.subtitleColor = ui::withOpacity(colors.onSurface, 0.6);
    style.titleLines = 1;
    style.subtitleLines = 1;
    style.pressedOverlay = ui::withOpacity(colors.onSurface, 0.06);
    return style;
}

ListTileView TransactionTile::view(const QModelIndex& index) const {
    const Content& content = m_model.at(index.row());
    // Filled on first use after construction or a theme change; the member is mutable because
    // measuring and painting are const.
    if (!m_style) m_style = style(ActiveTheme::instance().theme());
    // A copy, since tinting the kept style itself would carry one row's colour over to the next.
    ListTileStyle tinted = *m_style;
    tinted.leadingColor = content.color;
    tinted.leadingFill = ui::withOpacity(content.color, 0.1);
    tinted.trailingColor = content.color;
    return ListTileView({.leading = content.icon, .title = content.title, .subtitle = content.subtitle,
                         .trailing = content.amount, .chevron = false},
                        std::move(tinted));
}

int TransactionTile::heightForWidth(const QModelIndex& index, int width) const { return view(index).heightForWidth(width); }

void TransactionTile::paint(QPainter& painter, const QRect& rect, const QModelIndex& index, const RowPaintState& state) const {
    view(index).paint(painter, rect, state.direction, state.pressed);
}

}  // namespace qm
