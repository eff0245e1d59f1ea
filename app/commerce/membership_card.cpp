/*
 * Builds the membership card's widgets once, in the constructor, from the raw membership map. The
 * map is read into a model, the model decides the kind, and the kind picks one of two builders,
 * each of which installs the widget's only layout. The same stored kind later steers the painting,
 * which draws just the background and border while the child widgets show the words. Button clicks
 * go to the two stored callbacks. A later change of membership or language needs a new card, but a
 * theme change needs only a repaint.
 */
#include "app/commerce/membership_card.h"

#include "app/kit/icon_disc.h"
#include "app/kit/linear_progress.h"
#include "app/commerce/membership_card_rules.h"
#include "app/kit/text.h"
#include "app/kit/type_scale.h"
#include "app/l10n/app_localizations.h"
#include "app/service/membership.h"
#include "app/service/model_json.h"
#include "app/kit/active_theme.h"
#include "app/kit/button.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/palettes.h"
#include "common/iso_time.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr double kRadius = 16;
constexpr QRgb kSoonColor = palette::membership::soon;
constexpr QRgb kUpgradeFrom = palette::membership::upgrade.from;
constexpr QRgb kUpgradeTo = palette::membership::upgrade.to;

// The trial's upgrade button: a blue-to-cyan gradient with white text.
ButtonStyle upgradeStyle() {
    return {.fill = ButtonFill::gradient,
            .height = 44,
            .weight = QFont::DemiBold,
            .iconSize = 18,
            .accent = fixedColor(QColor::fromRgba(kUpgradeFrom)),
            .accentTo = fixedColor(QColor::fromRgba(kUpgradeTo)),
            .ink = fixedColor(Qt::white)};
}

// Called by the constructor for the kind and expiry, and again by buildRunning for the dates and
// the time left, so both work from the same reading of the map.
Membership modelOf(const Json& membership) {
    if (auto model = Membership::fromJson(membership)) return *model;
    // A map the model cannot read still shows, as far as its dates go.
    Membership fallback;
    // Only the two dates are carried over here; the other fields keep the model's defaults. The
    // title and status label are read from the map itself, so they do not depend on this fallback.
    fallback.expiredAt = model::anyText(membership, "expired_at");
    fallback.updatedAt = model::anyText(membership, "updated_at");
    return fallback;
}

}  // namespace

MembershipCard::MembershipCard(const Json& membership, const AppLocalizations& texts, std::function<void()> onRenew,
                               std::function<void()> onUpgrade, QWidget* parent)
    : QWidget(parent), m_onRenew(std::move(onRenew)), m_onUpgrade(std::move(onUpgrade)) {
    setObjectName(QStringLiteral("shop-membership-card"));
    const Membership model = modelOf(membership);
    // Expiry is tested before trial, so a trial that has run out gets the expired card with its
    // renew button, not the upgrade button. The kind has to be set before the builders run,
    // because buildRunning reads it for the status word and the upgrade button.
    m_kind = model.isExpired() ? Kind::expired : model.isTrial() ? Kind::trial : Kind::active;
    const QString title = membershipTitle(texts, membership);
    const QString date = membershipDateText(model.expiryInstant());
    // A widget takes only one layout, and each builder installs its own on the card, so exactly
    // one of them may run and only once.
    if (m_kind == Kind::expired) buildExpired(texts, title, date);
    else buildRunning(texts, membership, title, date);
    // The background colours are looked up at each paint, so a repaint is enough for the card
    // itself to follow a new theme. The empty qOverload picks the update slot without arguments.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void MembershipCard::buildExpired(const AppLocalizations& texts, const QString& title, const QString& date) {
    // The layout sits on the card, so widgets added to it become the card's children and are
    // deleted with it.
    auto* row = new QHBoxLayout(this);
    const int padding = int(scaledSpacing(16));
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(int(scaledSpacing(12)));
    row->addWidget(new IconDisc(cardLeadingDiscStyle(Text::error()), ui::Icon::material(u"warning_amber")));
    // This column has no parent yet. Its texts get the card as parent when the column is added to
    // the row below, so leaving out that step would leave them outside the card.
    auto* column = new QVBoxLayout;
    column->setSpacing(int(scaledSpacing(2)));
    auto* heading = new Text(title, textFont(TextRole::emphasis), Text::onSurface());
    heading->setObjectName(QStringLiteral("shop-membership-title"));
    heading->setMaxLines(2);
    column->addWidget(heading);
    auto* expiry = new Text(texts.expiredOn(date), textFont(TextRole::small), Text::muted());
    expiry->setObjectName(QStringLiteral("shop-membership-expiry"));
    column->addWidget(expiry);
    // The stretch of 1 gives the words all spare width, while the disc and the button keep their
    // own.
    row->addLayout(column, 1);
    auto* renew = new ui::Button(ui::ButtonKind::text, texts.renewMembership());
    renew->setObjectName(QStringLiteral("shop-membership-renew"));
    // The card is the connection's context object, so the captured pointer is not used after the
    // card is gone. An empty callback makes the click do nothing.
    connect(renew, &ui::Button::clicked, this, [this] {
        if (m_onRenew) m_onRenew();
    });
    row->addWidget(renew);
}

void MembershipCard::buildRunning(const AppLocalizations& texts, const Json& membership, const QString& title,
                                  const QString& date) {
    // The map is passed in rather than a model because the status label below is read straight
    // from it.
    const Membership model = modelOf(membership);
    // The word comes from the kind and not from the map's status, so the icon and the fallback
    // label match the card being built, whatever word the service sent.
    const QString word = m_kind == Kind::trial ? QStringLiteral("trial") : QStringLiteral("active");
    auto* column = new QVBoxLayout(this);
    const int padding = int(scaledSpacing(16));
    column->setContentsMargins(padding, padding, padding, padding);
    // The layout's own spacing is zero and each gap is added by hand. An optional part can then
    // bring its gap with it and leave no hole when it is absent.
    column->setSpacing(int(scaledSpacing(0)));

    auto* top = new QHBoxLayout;
    top->setSpacing(int(scaledSpacing(12)));
    auto* names = new QVBoxLayout;
    names->setSpacing(int(scaledSpacing(2)));
    auto* heading = new Text(title, textFont(TextRole::title, QFont::Bold), Text::onSurface());
    heading->setObjectName(QStringLiteral("shop-membership-title"));
    heading->setMaxLines(4);
    names->addWidget(heading);
    // A label sent by the service wins; the translated word for the kind stands in only when the
    // map has none.
    const QString status = model::optionalAnyText(membership, "status_label").value_or(membershipStatusLabel(texts, word));
    auto* statusLine = new Text(status, textFont(TextRole::small), Text::muted());
    statusLine->setObjectName(QStringLiteral("shop-membership-status"));
    names->addWidget(statusLine);
    top->addLayout(names, 1);
    // Top alignment keeps the disc beside the first line when a long title wraps, instead of
    // centring it against the whole column.
    top->addWidget(new IconDisc(cardLeadingDiscStyle(Text::primary()), membershipStatusIcon(word)),
                   0, Qt::AlignTop);
    column->addLayout(top);

    column->addSpacing(int(scaledSpacing(10)));
    // The period still left, as a thin rounded bar.
    auto* period = new LinearProgress(roundedProgressStyle(3, Text::primary(), Text::primary(0.1)),
                                      membershipProgress(model.updatedAt, model.expiredAt, nowUtc()));
    period->setObjectName(QStringLiteral("shop-membership-progress"));
    column->addWidget(period);
    column->addSpacing(int(scaledSpacing(8)));
    auto* expiry = new Text(texts.expiresOn(date), textFont(TextRole::small), Text::muted());
    expiry->setObjectName(QStringLiteral("shop-membership-expiry"));
    column->addWidget(expiry);

    const std::int64_t days = model.daysLeft();
    // One unit above zero is enough to show the line: 0 days and 5 hours still counts. With all
    // three at zero the line and its gap are left out.
    if (days > 0 || model.hoursLeft() > 0 || model.minutesLeft() > 0) {
        column->addSpacing(int(scaledSpacing(2)));
        Text::ColorOf color;
        // Urgency looks at whole days alone, so 5 hours left counts as 0 days and is urgent. 7
        // days is still urgent, 8 is soon and 15 is calm.
        switch (remainingUrgency(days)) {
        case RemainingUrgency::urgent: color = [](const AppTheme& t) { return t.colors.error; }; break;
        case RemainingUrgency::soon: color = Text::fixed(QColor::fromRgba(kSoonColor)); break;
        case RemainingUrgency::calm: color = Text::primary(); break;
        }
        auto* remaining = new Text(membershipRemainingText(texts, days, model.hoursLeft(), model.minutesLeft()),
                                          textFont(TextRole::small, QFont::Medium), color);
        remaining->setObjectName(QStringLiteral("shop-membership-remaining"));
        column->addWidget(remaining);
    }

    if (m_kind == Kind::trial) {
        column->addSpacing(int(scaledSpacing(10)));
        // The button becomes a child of the card through the column, so it does not outlive the
        // pointer it captures.
        auto* upgrade = new Button(QStringLiteral("shop-membership-upgrade"), texts.upgradeMembership(), upgradeStyle(), [this] {
            if (m_onUpgrade) m_onUpgrade();
        });
        upgrade->setIcon(ui::Icon::material(u"arrow_circle_up"));
        column->addWidget(upgrade);
    }
}

void MembershipCard::paintEvent(QPaintEvent*) {
    const ColorScheme& s = ActiveTheme::instance().colors();
    QPainter p(this);
    if (m_kind == Kind::expired) {
        // The half-pixel inset is half of the 1 px border, matching the way the running card's
        // inset is worked out below.
        paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, s.surface, ui::withOpacity(s.error, 0.2), 1);
        return;
    }
    // The trial's border is heavier, and the inset follows it: 0.75 px on each side for a trial,
    // 0.5 for an active card.
    const double border = m_kind == Kind::trial ? 1.5 : 1;
    // The gradient runs corner to corner of the current size, so it is made afresh at each paint.
    // It fades from 12% primary over the surface colour to 4%.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, ui::lerpColor(s.surface, s.primary, 0.12));
    gradient.setColorAt(1, ui::lerpColor(s.surface, s.primary, 0.04));
    paintBox(p, QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), kRadius, gradient,
             ui::withOpacity(s.primary, 0.3), border);
}

}  // namespace qm
