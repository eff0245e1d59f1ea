/*
 * Builds a column of method tiles with the promo box below, and keeps both in step with the
 * sheet's state. Tiles are created once, in the constructor; a tap goes to the state, and
 * refresh() later reads the selection back from it, so the tiles hold no choice of their own.
 */
#include "app/commerce/payment_method_list.h"

#include "app/commerce/method_tile.h"
#include "app/commerce/payment_view_kit.h"
#include "app/commerce/promo_box.h"
#include "app/kit/active_theme.h"
#include "app/kit/responsive_metrics.h"

#include <QBoxLayout>

namespace qm {

PaymentMethodList::PaymentMethodList(PaymentSheetState& state, QWidget* parent) : PaymentStepView(parent), m_state(state) {
    setObjectName(QStringLiteral("payment-method-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(12)));
    for (MethodTile tile : methodTiles(m_state.paymentMethods(), m_state.isStoreBuild(), paymentTexts(this))) {
        // Apple Pay's mark follows the theme: white on dark, black on light.
        if (!tile.iconColor) tile.iconColor = ActiveTheme::instance().colors().onBackground.rgba();
        // Copied out first, because the tile is moved into its view and the tap handler still
        // needs the identifier.
        const QString id = tile.id;
        auto* view = new MethodTileView(std::move(tile), [this, id] { m_state.choosePaymentMethod(id); });
        m_tiles << view;
        column->addWidget(view);
    }
    m_promo = std::make_unique<PromoBox>(m_state, this);
    if (!m_tiles.isEmpty()) column->addSpacing(int(scaledSpacing(8)));
    column->addWidget(m_promo->widget());
    column->addStretch(1);
    // The first selection is set without animation, so a choice made earlier appears already in
    // place.
    for (MethodTileView* tile : m_tiles) tile->setSelected(m_state.selectedMethod() == tile->tile().id, ui::Animate::No);
}

PaymentMethodList::~PaymentMethodList() = default;

void PaymentMethodList::refresh() {
    for (MethodTileView* tile : m_tiles) tile->setSelected(m_state.selectedMethod() == tile->tile().id);
    m_promo->refresh();
}

}  // namespace qm
