# Support tickets, notices and the notice bell.
target_sources(app_community PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/notice_bell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_popup_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_popup_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_time_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plain_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_icon_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ticket_unread_rules.cpp
)
