# The shop: plan cards and prices, membership and bonus cards, the purchase road and the
# plan checkout sheet. The price prefixes and the build kind are the shell's.
target_sources(app_commerce PRIVATE
  plan_cards.cpp
  plan_texts.cpp
  product_helper.cpp
)
target_link_libraries(app_commerce PUBLIC app_shell)
