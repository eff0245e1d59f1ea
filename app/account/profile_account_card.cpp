/*
 * Builds the account card from ready-made strings and two callbacks. Rows are stacked in one
 * column: name with manage button, account line, id line, then a loading bar or a status chip if
 * there is one to show, and the registration line. The card keeps no link to the content, so
 * changed data needs a new card.
 */
#include "app/account/profile_account_card.h"

#include "app/account/account_display_rules.h"
#include "app/account/account_font.h"
#include "app/kit/active_theme.h"
#include "app/kit/adaptive_frame.h"
#include "app/kit/badge.h"
#include "app/kit/card_styles.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_button.h"
#include "app/kit/linear_progress.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/tappable.h"
#include "app/kit/text.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/card.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qm {
namespace {

// Name and button share a row from this line width on (times the text scale).
constexpr double kSideBySide = 420;

// The surface with a faint primary tint in a thin primary border.
ui::CardStyle accountCardStyle() {
    // Reads the active theme on each call; the card gets this function as its style source rather
    // than a finished style.
    const AppTheme& theme = ActiveTheme::instance().theme();
    const ColorScheme& colors = theme.colors;
    ui::CardStyle style = cardStyle({.kind = CardKind::outlined}, theme);
    // The colour lies 4 % of the way from surface to primary: a channel of 255 against 0 becomes
    // about 245.
    style.color = ui::lerpColor(colors.surface, colors.primary, 0.04);
    style.borderColor = ui::withOpacity(colors.primary, 0.14);
    return style;
}

// The id line: a tap anywhere on it copies the id.
Tappable* idLine(const QString& text, const std::function<void()>& onCopy) {
    auto* line = new Tappable;
    line->setObjectName(QStringLiteral("profile-user-id"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(scaledSpacing(8)));
    auto* label = new Text(text, accountFont(11), Text::onSurface(0.7));
    label->setObjectName(QStringLiteral("profile-user-id-text"));
    // With the Ignored policy the label's own width puts no demand on the layout, so a long id
    // can't widen the card; the stretch of 1 gives it the room left beside the button. Name and
    // account line use the same policy.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label, 1);
    // The button and the line around it run the same callback, so a tap beside the icon copies
    // too.
    row->addWidget(new IconButton(QStringLiteral("profile-user-id-copy"), ui::Icon::material(u"content_copy"),
                                  IconButtonStyle::compact(15, 15, role(&ColorScheme::primary)), onCopy));
    // The copy action gives its own haptic.
    line->setOnTap(onCopy, TapFeedback::none);
    return line;
}

}  // namespace

// Returns the card without a parent; the caller has to place it in a layout or give it one. Both
// callbacks are called without a check, so neither may be empty.
QWidget* profileAccountCard(const ProfileAccountContent& content, std::function<void()> onManage, std::function<void()> onCopyId) {
    auto* name = new Text(content.name, accountFont(22, QFont::Bold), Text::onSurface());
    name->setObjectName(QStringLiteral("profile-name"));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* manage = new ui::Button(ui::ButtonKind::text, content.manageLabel);
    manage->setObjectName(QStringLiteral("profile-account-information"));
    manage->setIcon(ui::Icon::material(u"manage_accounts"));
    // As wide as its label, at the start of the line when it stands below the name.
    manage->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    QObject::connect(manage, &ui::Button::clicked, manage, [onManage = std::move(onManage)] {
        tapHaptic();
        onManage();
    });
    // The limit grows with the text: at a text factor of 1.5 the two stand side by side from 420 *
    // 1.5 = 630 on.
    auto* nameLine = new AdaptiveFrame(name, manage, 1, 0, kSideBySide * ResponsiveMetrics::textFactor());
    nameLine->setGaps(12, 12);

    auto* account = new Text(content.accountLine, accountFont(12), Text::onSurface(0.8));
    account->setObjectName(QStringLiteral("profile-account-line"));
    account->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* card = new ui::Card;
    card->setObjectName(QStringLiteral("profile-membership-card"));
    card->setStyleSource(accountCardStyle);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(scaledPaddingAll(18).toMargins());
    column->setSpacing(int(scaledSpacing(14)));
    column->addWidget(nameLine);
    column->addWidget(account);
    column->addWidget(idLine(content.idLine, onCopyId));
    // Loading comes first: while it lasts, a status label already present isn't shown. With
    // neither, the registration line follows the id directly.
    if (content.membershipLoading) {
        auto* bar = new LinearProgress(thinProgressStyle());
        bar->setObjectName(QStringLiteral("profile-membership-loading"));
        column->addWidget(bar);
    } else if (!content.statusLabel.isEmpty()) {
        // The colours are looked up by the label as given; only the text on the chip is put in
        // capitals.
        const auto [from, to] = statusChipColors(content.statusLabel);
        auto* chip = new Badge(gradientBadgeStyle(Text::fixed(from), Text::fixed(to)), content.statusLabel.toUpper());
        chip->setObjectName(QStringLiteral("profile-status-chip"));
        column->addWidget(chip, 0, Qt::AlignLeft);
    }
    auto* registered = new Text(content.registeredLine, accountFont(11), Text::onSurface(0.6));
    registered->setObjectName(QStringLiteral("profile-registered"));
    column->addWidget(registered);
    return card;
}

}  // namespace qm
