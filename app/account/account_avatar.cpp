/*
 * Builds the round membership avatar as one disc, with a second disc laid over it as a badge where
 * one applies. The boolean state picks a palette, which supplies the ring, the shadow and the
 * badge's fill, while the remaining colours are functions of the theme. The badge is a child of
 * the avatar, so the caller places and owns a single widget.
 */
#include "app/account/account_avatar.h"

#include "app/account/account_display_rules.h"
#include "app/kit/icon_disc.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"

namespace qm {
namespace {

constexpr double kDiameter = 100;
constexpr double kBorder = 3;
constexpr double kBadge = 28;
constexpr double kShadow = 12;

}  // namespace

QWidget* accountAvatar(const QString& initial, bool guest, bool active) {
    // With a bool as input there are just two palettes here: a trial membership arrives as false
    // and gets the expired colours.
    const MembershipPalette palette = membershipPalette(active ? QStringLiteral("active") : QStringLiteral("expired"));
    const double shadow = scaledSpacing(kShadow);
    auto* avatar = new IconDisc({.side = scaledSpacing(kDiameter),
                                 .iconSize = scaledIconSize(48),
                                 .tone = Text::primary(),
                                 .fill = [](const AppTheme& theme) { return theme.colors.surfaceContainer; },
                                 .ring = Text::fixed(palette.borderColor),
                                 .ringWidth = kBorder,
                                 .glow = 2,
                                 .glowSpread = shadow,
                                 .glowColor = Text::fixed(palette.shadowColor),
                                 .glyphFont = kitFont(scaledFontSize(40), QFont::Bold),
                                 .glyphColor = Text::primary()},
                                guest ? ui::Icon::material(u"person") : ui::Icon());
    avatar->setObjectName(QStringLiteral("account-avatar"));
    // A guest keeps the person icon passed above; for others the icon is empty and the initial
    // takes its place.
    if (!guest) avatar->setGlyph(initial);
    // A guest gets no star even when active is true.
    if (!active || guest) return avatar;
    const double side = scaledSpacing(kBadge);
    auto* star = new IconDisc({.side = side,
                               .iconSize = side * 0.55,
                               .tone = Text::fixed(Qt::white),
                               .fill = Text::fixed(palette.primary),
                               .ring = [](const AppTheme& theme) { return theme.colors.surface; },
                               .ringWidth = kBorder},
                              ui::Icon::material(u"star"), avatar);
    star->setObjectName(QStringLiteral("account-avatar-star"));
    // At the bottom right of the circle, inside the room of its shadow.
    star->move(QPointF(avatar->width() - shadow - side, avatar->height() - shadow - side).toPoint());
    return avatar;
}

}  // namespace qm
