# embed --rc: the resource script for windres and the icon file it makes from
# the 24-bit icon.bmp, and its refusals.
add_test(NAME embed_resource_script
  COMMAND ${CMAKE_COMMAND}
    -DEMBED=$<TARGET_FILE:embed>
    -DASSETS=${CMAKE_SOURCE_DIR}/assets
    -DOUT=${CMAKE_BINARY_DIR}/embed_resource_script
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/embed_rc.cmake)
