# Support tickets, notices and the notice bell.
target_sources(app_community PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/message_bubble.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_ticket_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_bell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_compose_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_popup_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_popup_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notice_time_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notices_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_error_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_tickets_conversation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_tickets_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ticket_conversation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ticket_conversation_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ticket_row.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ticket_status_chip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ticket_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ticket_unread_rules.cpp
)
