/*
 * Turns taps on bonus cards into a claim, an information sheet or a move to registration. Each tap
 * passes the guard for its bonus name before any feedback or action. Claims and sheets run as
 * detached coroutines, so the tap handler returns at once and the page may be gone when they
 * resume. That is why the later steps hold the page through a QPointer and look it up again before
 * using it.
 */
#include "app/commerce/bonus_actions.h"

#include "app/commerce/bonus_rules.h"
#include "app/commerce/page_presence.h"
#include "app/commerce/plan_features_card.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/api_provider.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/glue/screen_links.h"
#include "app/kit/kit_painting.h"
#include "app/kit/label_value_row.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/section_card.h"
#include "app/kit/button.h"
#include "app/kit/glue/tap_guard.h"
#include "app/kit/glue/tlx_messenger.h"
#include "app/kit/type_scale.h"
#include "common/async.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/router.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace qm {
namespace {

constexpr int kCardGap = 20;

// Signed-in and signed-out taps build the same key for the same name, so they share one guard;
// different bonuses do not block each other.
QString guardKey(const QString& name) { return QStringLiteral("bonus_card_") + name; }

QWidget* shareInfoContent(const AppLocalizations& texts, const BonusEntry& bonus, const QColor& color) {
    auto* details = new SectionCard(texts.packageDetails(),
                                    {new LabelValueRow(texts.price(), texts.free()),
                                     new LabelValueRow(texts.duration(), bonusDaysText(texts, bonus.days))},
                                    ui::Icon::material(u"info_outline"));
    QWidget* features = planFeaturesCard(texts, color);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(kCardGap)));
    column->addWidget(details);
    column->addWidget(features);
    // The stretch takes the spare height, so the cards stay at the top when the sheet is taller
    // than they are.
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("share-bonus-info"));
    // Lets the body follow the width of the viewport instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    applyAppScrollBehavior(scroll);
    return scroll;
}

}  // namespace

void onBonusCardTap(QWidget* page, const Json& bonus) {
    const QString name = BonusEntry::from(bonus).name;
    // Checked before the haptic, so a tap that is held back gives no feedback either.
    if (!tapGuard(guardKey(name))) return;
    tapHaptic();
    if (name == QLatin1String(kShareBonus)) showShareBonusInfo(page, bonus);
    else detach(claimBonusFromCard(page, name), "claim bonus");
}

void onSignedOutBonusTap(QWidget* page, const QString& name) {
    if (!tapGuard(guardKey(name))) return;
    tapHaptic();
    if (auto* router = ui::Router::of(page)) detach(router->push(QStringLiteral("/register")), "register for bonus");
}

// The name is a copy because the coroutine runs detached and may outlive the caller's string.
QCoro::Task<> claimBonusFromCard(QWidget* page, QString name) {
    ApiProvider* provider = findApiProvider(page);
    if (!provider) co_return;
    // Taken before the suspension: the raw page pointer would dangle if the page were destroyed
    // while the claim runs, whereas this one becomes null.
    QPointer<QWidget> guard(page);
    bool claimed = false;
    try {
        auto claim = provider->claimBonus(name);
        claimed = co_await std::move(claim);
    } catch (const std::exception&) {
        // An exception from the provider ends in the same failure message as a plain false answer.
        claimed = false;
    }
    // The claim itself is not undone when the page is no longer shown; only the message is
    // dropped.
    if (!isPageShown(guard)) co_return;
    // Looked up after the wait, so the message uses the catalogue above the page at that moment.
    const AppLocalizations* texts = catalogueOf(guard);
    if (!texts) co_return;
    if (claimed) {
        tapHaptic();
        showSuccessMessage(guard, texts->bonusClaimedSuccessfully());
    } else {
        showErrorMessage(guard, texts->claimBonusFailed());
    }
}

void showShareBonusInfo(QWidget* page, const Json& bonus) {
    const AppLocalizations* texts = catalogueOf(page);
    if (!texts) return;
    const BonusEntry entry = BonusEntry::from(bonus);
    const QColor color = QColor::fromRgba(bonusColor(entry.name));
    QWidget* content = shareInfoContent(*texts, entry, color);
    // The action can run long after this function has returned, so it holds its own copy of the
    // bonus and a guarded page pointer. It finds the sheet through content, closes it, and only
    // then opens the share sheet, provided the page still exists.
    auto* action = sheetActionButton({.label = texts->share(),
                                          .onPressed =
                                              [content, page = QPointer<QWidget>(page), bonus] {
                                                  tapHaptic();
                                                  if (auto* sheet = ui::ModalOverlay::of(content)) sheet->close();
                                                  if (page) openShareBonusSheet(page, bonus);
                                              },
                                          .color = color});
    action->setObjectName(QStringLiteral("share-bonus-info-share"));
    detach(showAppBottomSheet(page, bonusTitle(*texts, entry.name), ui::Icon::material(u"share"), content, action, color),
           "share bonus info");
}

}  // namespace qm
