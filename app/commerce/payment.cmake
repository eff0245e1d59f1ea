# The payment sheet: card entry rules, checkout error texts.
target_sources(app_commerce PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/card_brand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_entry_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checkout_error_text.cpp)
