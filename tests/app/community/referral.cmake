# The referral page's rules, views and the share-for-bonus sheet.
qm_add_test(referral_rules_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/referral_links_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/referral_poster_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/referral_tab_loader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/referral_tiers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/referral_team_test.cpp
  LIBS app_community)

if(TARGET app_shell)
  qm_add_test(share_bonus_sheet_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/share_bonus_sheet_test.cpp
    LIBS app_shell app_community qm_fake_service)
endif()

if(TARGET app_shell)
  find_package(ZXing REQUIRED)
  qm_add_test(referral_screen_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/referral_screen_test.cpp
    LIBS app_shell app_community qm_fake_service ZXing::ZXing)
endif()
