# The layers may only reach down: a check over the includes of every source, and over what
# the lower layers link, so that neither a stray include nor a stray library creeps in.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_links.cmake CONTENT
"set(foundation_links \"$<TARGET_PROPERTY:corvane_foundation,LINK_LIBRARIES>\")
set(devices_links \"$<TARGET_PROPERTY:corvane_devices,LINK_LIBRARIES>\")
")
add_test(NAME layer_boundaries
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
          -DLINKS=${CMAKE_BINARY_DIR}/layer_links.cmake
          -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
