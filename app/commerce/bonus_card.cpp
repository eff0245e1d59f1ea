/*
 * Builds a bonus card whose look depends on two inputs: whether the user is signed in and the
 * state worked out from the bonus. The constructor settles the ribbon, the tap handler and the
 * child widgets once, while paintEvent draws the background, the ribbon and the button's shadow
 * beneath those children. For signed-in users the state sets how strong the colours are;
 * signed-out cards use fixed strengths and add a hint and a start button. The card does not track
 * later changes to the bonus, so a new state needs a new card.
 */
#include "app/commerce/bonus_card.h"

#include "app/kit/badge.h"
#include "app/kit/button.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/icon_disc.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 16;
constexpr double kRibbonHeight = 24;
constexpr double kRibbonIconSize = 13;
constexpr double kCircle = 48;
constexpr double kGlowSpread = 6;
// The signed-out tint and border replace the values that bonusStrengths gives for signed-in cards.
constexpr double kSignedOutTint = 0.15;
constexpr double kSignedOutBorder = 0.54;

// The claimed check wins over the bonus's own icon, and a name that matches none of the known ones
// gets the flower.
ui::Icon bonusIcon(const BonusEntry& bonus, bool claimedCheck) {
    if (claimedCheck) return ui::Icon::material(u"check_circle");
    if (bonus.name == QLatin1String(kWelcomeBonus)) return ui::Icon::material(u"spa");
    if (bonus.name == QLatin1String(kReferBonus)) return ui::Icon::material(u"group_add");
    if (bonus.name == QLatin1String(kShareBonus)) return ui::Icon::material(u"share");
    return ui::Icon::material(u"local_florist");
}

QFont ribbonFont() { return textFont(TextRole::caption, QFont::Bold); }

// The signed-out card's call to action: a full-width bar in the bonus colour, its label white.
ButtonStyle startStyle(const QColor& color) {
    return ButtonStyle{.height = 44, .iconSize = 18}.accented(fixedColor(color));
}

constexpr int kStartShadowRings = 4;

}  // namespace

// The state and the colour are computed from m_bonus, so m_bonus must be declared before them in
// the class: members are initialised in declaration order, not in the order of this list.
BonusCard::BonusCard(const Json& bonus, Variant variant, const AppLocalizations& texts, std::function<void()> onTap,
                     QWidget* parent)
    : Tappable(parent),
      m_bonus(BonusEntry::from(bonus)),
      m_variant(variant),
      m_state(bonusStateOf(m_bonus)),
      m_color(QColor::fromRgba(bonusColor(m_bonus.name))) {
    setObjectName(QStringLiteral("shop-bonus-") + m_bonus.name);
    const bool signedIn = variant == Variant::signedIn;
    const bool share = m_bonus.name == QLatin1String(kShareBonus);
    if (signedIn) {
        switch (m_state) {
        case BonusState::available:
            m_ribbonIcon = ui::Icon::material(share ? u"share" : u"redeem");
            m_ribbonText = share ? texts.share() : texts.claimNow();
            break;
        case BonusState::claimed:
            m_ribbonIcon = ui::Icon::material(u"check_circle");
            m_ribbonText = texts.claimed();
            break;
        case BonusState::locked:
            m_ribbonIcon = ui::Icon::material(u"lock");
            m_ribbonText = texts.notAvailable();
            break;
        }
    } else {
        // Signed-out ribbons depend on the name alone, not on the state: welcome and refer bonuses
        // get the instant sign-up text, all others the share text.
        const bool instant = m_bonus.name == QLatin1String(kWelcomeBonus) || m_bonus.name == QLatin1String(kReferBonus);
        m_ribbonIcon = ui::Icon::material(instant ? u"auto_awesome" : u"share");
        m_ribbonText = instant ? texts.instantSignup() : texts.share();
    }
    // The actions give their own feedback once the tap guard lets them through.
    if (isTappable()) setOnTap(onTap, TapFeedback::none);

    // One opacity fades the disc, the title and the days badge together; signed-out cards stay at
    // full strength.
    const double content = signedIn ? bonusStrengths(m_state).content : 1.0;
    const QColor contentColor = ui::withOpacity(m_color, content);
    const bool available = m_state == BonusState::available;

    auto* column = new QVBoxLayout(this);
    const int padding = int(scaledSpacing(16));
    // The ribbon is painted, not laid out, so the top margin must keep its strip free: 24 + 4 =
    // 28. It is unscaled because the ribbon's height is too, while the other margins scale.
    column->setContentsMargins(padding, int(kRibbonHeight) + 4, padding, padding);
    column->setSpacing(int(scaledSpacing(10)));

    auto* row = new QHBoxLayout;
    row->setSpacing(int(scaledSpacing(12)));
    IconDiscStyle circle = tintedDiscStyle(Text::fixed(contentColor), kCircle, -1, scaledIconSize(24), 0.2);
    // The glow marks cards that can be acted on, the same condition as isTappable.
    if (!signedIn || available) {
        circle.glow = 0.3;
        circle.glowSpread = kGlowSpread;
    }
    row->addWidget(new IconDisc(std::move(circle), bonusIcon(m_bonus, signedIn && m_state == BonusState::claimed)));
    auto* words = new QVBoxLayout;
    words->setSpacing(int(scaledSpacing(4)));
    // The title takes a function of the theme, so its colour follows theme changes while the
    // captured opacity stays as it was at construction.
    auto* title = new Text(bonusTitle(texts, m_bonus.name), textFont(TextRole::emphasis, QFont::Bold),
                                  [content](const AppTheme& t) { return ui::withOpacity(t.colors.onSurface, content); });
    title->setObjectName(QStringLiteral("shop-bonus-title"));
    title->setMaxLines(2);
    words->addWidget(title);
    // "+3d FREE" on a faint patch of the bonus colour.
    BadgeStyle days = tintedBadgeStyle(Text::fixed(contentColor), textFont(TextRole::small, QFont::Bold), 8, 0.15);
    days.padding = scaledSymmetricPadding(8, 3);
    auto* daysChip = new Badge(std::move(days), QStringLiteral("+") + bonusDaysText(texts, m_bonus.days) + QLatin1Char(' ') + texts.free());
    daysChip->setObjectName(QStringLiteral("shop-bonus-days"));
    words->addWidget(daysChip, 0, Qt::AlignLeft);
    row->addLayout(words, 1);
    // The trailing icon hints at the action, so claimed and locked cards go without it.
    if (signedIn && available) {
        row->addWidget(new ui::IconView(ui::Icon::material(share ? u"share" : u"arrow_forward"), 18, m_color));
    }
    column->addLayout(row);

    if (!signedIn) {
        auto* hint = new Text(share ? texts.signUpShareClaim() : texts.signUpNowForBonus(),
                                     textFont(TextRole::small), Text::muted());
        hint->setMaxLines(3);
        column->addWidget(hint);
        // The bar is part of the card: pressing it is a tap on the card.
        m_start = new Button(QStringLiteral("shop-bonus-get-started"), texts.getStartedFree(), startStyle(m_color), onTap);
        m_start->setIcon(ui::Icon::material(share ? u"share" : u"arrow_circle_right"));
        column->addWidget(m_start);
    }
    // The children handle their own colours; this repaint is for the surface colour that
    // paintEvent reads from the theme.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

bool BonusCard::isTappable() const {
    return m_variant == Variant::signedOut || m_state == BonusState::available;
}

QRectF BonusCard::ribbonRect() const {
    const QFontMetricsF metrics(ribbonFont());
    // Left padding, icon, gap, text and right padding: a text 60 wide gives 10 + 13 + 4 + 60 + 10
    // = 97. paintEvent uses the same offsets, so a change here must be made there too.
    const double wide = 10 + kRibbonIconSize + 4 + metrics.horizontalAdvance(m_ribbonText) + 10;
    // Anchored to the right edge, so a longer text makes the ribbon grow to the left.
    return QRectF(width() - wide, 0, wide, kRibbonHeight);
}

void BonusCard::paintEvent(QPaintEvent*) {
    const ColorScheme& s = ActiveTheme::instance().colors();
    const bool signedIn = m_variant == Variant::signedIn;
    const BonusStrengths strengths = bonusStrengths(m_state);
    const double tint = signedIn ? strengths.backgroundTint : kSignedOutTint;
    // The gradient's far corner keeps a fraction of the near tint: a signed-in tint of 0.2 fades
    // to 0.06, while a signed-out card goes from 0.15 to 0.05.
    const double fadedTint = signedIn ? tint * 0.3 : 0.05;
    const double border = signedIn ? strengths.border : kSignedOutBorder;
    const double ribbon = signedIn ? strengths.ribbon : 1.0;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the centre of the one-pixel outline on whole pixels, so it stays
    // sharp and is not clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, ui::lerpColor(s.surface, m_color, tint));
    gradient.setColorAt(1, ui::lerpColor(s.surface, m_color, fadedTint));
    paintBox(p, box, kRadius, gradient, ui::withOpacity(m_color.darker(110), border), 1);

    // Trimmed by the same half pixel at the top and right, so the ribbon lines up with the card's
    // box.
    const QRectF corner = ribbonRect().adjusted(0, 0.5, -0.5, 0);
    paintBox(p, corner, CornerRadii{0, kRadius, kRadius * 0.75, 0}, ui::withOpacity(m_color, ribbon));
    ui::paintIcon(p, QRectF(corner.left() + 10, corner.top(), kRibbonIconSize, corner.height()), m_ribbonIcon, Qt::white,
                  kRibbonIconSize);
    p.setFont(ribbonFont());
    p.setPen(Qt::white);
    // The text starts 10 + 13 + 4 = 27 from the ribbon's left edge, just past the icon and its
    // gap.
    p.drawText(corner.adjusted(10 + kRibbonIconSize + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_ribbonText);

    // The constructor makes the start button only for signed-out cards, so signed-in ones are
    // finished here.
    if (!m_start) return;
    // The start bar's soft shadow, in the card's margin under it.
    const QRectF bar = QRectF(m_start->geometry());
    const double radius = scaledSpacing(m_start->buttonStyle().radius);
    // Four translucent boxes, each one pixel larger per side than the next, imitate a blur. Where
    // all four overlap, the opacity builds up to 1 - 0.95^4, about 0.19, and it thins to 0.05 at
    // the outer ring. The button is a child drawn later, so it covers the middle.
    for (int ring = kStartShadowRings; ring > 0; --ring) {
        paintBox(p, bar.translated(0, 3).adjusted(-ring, -ring, ring, ring), radius + ring, ui::withOpacity(m_color, 0.05));
    }
}

}  // namespace qm
