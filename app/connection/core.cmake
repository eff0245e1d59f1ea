# The tunnel's app side: provider, channel client, log buffer, configuration steps,
# rule-set files, network watcher and connectivity.
find_package(Qt6 REQUIRED COMPONENTS Concurrent)
target_sources(app_connection PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/config_helper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_rewrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connectivity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_channel_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_connectivity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_set_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_set_helper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/service_log_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tlx_provider.cpp)
target_link_libraries(app_connection PUBLIC
  app_service app_l10n qm_toolkit qm_toolkit_ui nlohmann_json::nlohmann_json Qt6::Concurrent Qt6::Widgets)
