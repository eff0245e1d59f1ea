# Node and server probing: the probe queue, node probes, the configuration inventory and
# validator, node selection with the connect reorder, and server latency probes.
target_sources(app_connection PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cancel_token.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_inventory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_validator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/node_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/node_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/probe_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reorder_plan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_probe.cpp
)
