/*
 * Keeps one shared presenter, returned by reference so that assigning to it redirects later calls;
 * the default opens the real sheet.
 */
#include "app/commerce/payment_sheet_slot.h"

#include "app/commerce/payment_sheet.h"

namespace qm {

PaymentSheetPresenter& paymentSheetPresenter() {
    static PaymentSheetPresenter presenter = [](QWidget* context, ShopPaymentRequest request) {
        return showPaymentSheet(context, PaymentSheetRequest{std::move(request.order), request.amountCents, request.orderQuantity});
    };
    return presenter;
}

}  // namespace qm
