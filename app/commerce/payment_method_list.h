#pragma once

#include "app/commerce/payment_step_view.h"

#include <QList>

#include <memory>

namespace qm {

class MethodTileView;
class PromoBox;

// The step `selectMethod`: a tile for each method the build offers for the order, then the
// promo box. A tap only records the choice; "Continue" in the footer pays with it.
class PaymentMethodList : public PaymentStepView {
    Q_OBJECT
public:
    explicit PaymentMethodList(PaymentSheetState& state, QWidget* parent = nullptr);
    ~PaymentMethodList() override;

    void refresh() override;

private:
    PaymentSheetState& m_state;
    QList<MethodTileView*> m_tiles;
    std::unique_ptr<PromoBox> m_promo;
};

}  // namespace qm
