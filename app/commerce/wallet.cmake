# Orders, the wallet and the withdrawal form with its payout currencies.
target_sources(app_commerce PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/order_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/order_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orders_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payout_currencies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_ago_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transaction_tile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wallet_balance_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wallet_filter_chip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wallet_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wallet_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/withdrawal_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/withdrawal_rules.cpp)
