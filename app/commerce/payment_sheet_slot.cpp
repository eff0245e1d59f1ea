#include "app/commerce/payment_sheet_slot.h"

namespace qm {

PaymentSheetPresenter& paymentSheetPresenter() {
    static PaymentSheetPresenter presenter = [](QWidget*, ShopPaymentRequest) -> QCoro::Task<std::optional<Json>> {
        co_return std::nullopt;
    };
    return presenter;
}

}  // namespace qm
