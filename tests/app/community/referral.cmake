# The referral page's rules, views and the share-for-bonus sheet.
qm_add_test(referral_rules_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/referral_links_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/referral_tiers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/referral_team_test.cpp
  LIBS app_community)
