# Shared build helpers.

# qm_test_home(<out-var> <name>)
# Environment that keeps what a test writes (temporary folders, data, settings, caches)
# under the build tree, away from the home of whoever runs it. Temporary folders share one
# short parent: the tests make sockets in them, and a socket's path has a length limit.
function(qm_test_home out name)
  set(home "${PROJECT_BINARY_DIR}/test-home/${name}")
  file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/tmp")
  set(${out} "TMPDIR=${PROJECT_BINARY_DIR}/tmp;XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;XDG_STATE_HOME=${home}/state" PARENT_SCOPE)
endfunction()

# qm_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One test executable, run by ctest as one test, on the offscreen platform.
function(qm_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qm_test_main ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  qm_test_home(home ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QM_UNDER_TEST=1;QM_SOURCE_DIR=${PROJECT_SOURCE_DIR};QM_BINARY_DIR=${PROJECT_BINARY_DIR};${home}"
    TIMEOUT 300)
endfunction()

# Subfolders of the calling folder that have a CMakeLists.txt, in name order.
function(qm_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
