/*
 * Rebuilds the shop's bonus column from a model, by way of the loading box, the empty text or the
 * cards. Filter and order come from shownBonuses, and a tapped card calls the callback given at
 * construction.
 */
#include "app/commerce/bonus_list.h"

#include "app/commerce/bonus_card.h"
#include "app/commerce/bonus_rules.h"
#include "app/commerce/shop_section_states.h"
#include "app/kit/responsive_metrics.h"
#include "app/l10n/app_localizations.h"

#include <QVBoxLayout>

namespace qm {
namespace {

constexpr int kCardGap = 12;

}  // namespace

BonusList::BonusList(OnTap onTap) : m_onTap(std::move(onTap)), m_widget(new QWidget) {
    m_widget->setObjectName(QStringLiteral("shop-bonus-list"));
    auto* column = new QVBoxLayout(m_widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(kCardGap)));
}

void BonusList::setModel(const Model& model, const AppLocalizations& texts, bool force) {
    // An equal model keeps the widgets as they are; force rebuilds them when something outside the
    // model changed, such as the texts.
    if (!force && m_shown == model) return;
    m_shown = model;
    auto* column = static_cast<QVBoxLayout*>(m_widget->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (model.loading) {
        column->addWidget(shopLoadingBox());
        return;
    }
    const Json shown = shownBonuses(model.bonuses);
    if (shown.empty()) {
        column->addWidget(shopEmptyBox(texts.noBonusesAvailable()));
        return;
    }
    const auto variant = model.signedIn ? BonusCard::Variant::signedIn : BonusCard::Variant::signedOut;
    for (const Json& bonus : shown) {
        // The callback, the bonus and the sign-in flag are copied into the lambda, since the
        // loop's Json is gone by the time of a tap.
        column->addWidget(new BonusCard(bonus, variant, texts, [onTap = m_onTap, bonus, signedIn = model.signedIn] {
            if (onTap) onTap(bonus, signedIn);
        }));
    }
}

}  // namespace qm
