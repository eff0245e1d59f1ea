# The referral page, its tiers, team, earnings, invitation poster, and the share-for-bonus sheet.
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)

target_sources(app_community PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/referral_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_price.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_team.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_tiers.cpp
)
target_link_libraries(app_community PRIVATE PkgConfig::QRENCODE)
