# The referral page, its tiers, team, earnings, invitation poster, and the share-for-bonus sheet.
target_sources(app_community PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/referral_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_poster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_tab_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_tabs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_team.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_team_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/referral_tiers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/share_bonus_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/share_targets.cpp
)
target_link_libraries(app_community PUBLIC qm_sharing)
