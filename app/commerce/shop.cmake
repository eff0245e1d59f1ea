# The shop: plan cards and prices, membership and bonus cards, the purchase road and the
# plan checkout sheet. The price prefixes and the build kind are the shell's; the notice bell and
# the share-for-bonus sheet are the community's.
target_sources(app_commerce PRIVATE
  bonus_actions.cpp
  bonus_card.cpp
  bonus_list.cpp
  bonus_rules.cpp
  checkout_figures.cpp
  guest_account_dialog.cpp
  membership_card.cpp
  membership_card_rules.cpp
  membership_section.cpp
  page_presence.cpp
  payment_sheet_slot.cpp
  plan_cards.cpp
  plan_checkout_sheet.cpp
  plan_features_card.cpp
  plan_grid.cpp
  plan_purchase.cpp
  plan_texts.cpp
  product_card.cpp
  product_helper.cpp
  provider_shop_data.cpp
  shop_refresh_rules.cpp
  shop_screen.cpp
  shop_screen_state.cpp
  shop_section_states.cpp
)
target_link_libraries(app_commerce PUBLIC app_community)
