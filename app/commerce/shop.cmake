# The shop: plan cards and prices, membership and bonus cards, the purchase road and the
# plan checkout sheet. The price prefixes and the build kind are the shell's.
target_sources(app_commerce PRIVATE
  bonus_rules.cpp
  membership_card_rules.cpp
  plan_cards.cpp
  plan_texts.cpp
  product_helper.cpp
  provider_shop_data.cpp
  shop_refresh_rules.cpp
  shop_screen_state.cpp
)
target_link_libraries(app_commerce PUBLIC app_shell)
