# The payment sheet: card entry rules, checkout error texts, the controller with its payment
# calls, the card processor's client, the store purchase and the step views.
find_package(Qt6 REQUIRED COMPONENTS Network)
target_sources(app_commerce PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/apple_iap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_brand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_entry_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_token_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checkout_error_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/method_tile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_answers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_method.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_method_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_poll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_sheet_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_sheet_chrome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_sheet_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_step_views.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payment_view_kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/promo_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/promo_code.cpp
  ${CMAKE_CURRENT_LIST_DIR}/promo_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_credit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_purchase_ledger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_purchases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tracked_call.cpp)
target_link_libraries(app_commerce PUBLIC Qt6::Network QCoro6::Network)
