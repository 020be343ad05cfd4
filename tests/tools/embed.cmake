# embed --rc: the resource script for windres and the icon file it makes from
# the 24-bit icon.bmp, and its refusals.
add_test(NAME embed_resource_script
  COMMAND ${CMAKE_COMMAND}
    -DEMBED=$<TARGET_FILE:embed>
    -DASSETS=${CMAKE_SOURCE_DIR}/assets
    -DOUT=${CMAKE_BINARY_DIR}/embed_resource_script
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/embed_rc.cmake)

# The song check the build runs before linking the intro.
add_test(NAME build_song_check
  COMMAND ${CMAKE_COMMAND} -DXMRENDER=$<TARGET_FILE:xmrender> -DSONG_CHECK=$<TARGET_FILE:song_check>
    -DCHECK=${CMAKE_SOURCE_DIR}/tools/assets/check_song.cmake
    -DSONG=${CMAKE_SOURCE_DIR}/assets/music.xm -DOUT=${CMAKE_BINARY_DIR}/build_song_check
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/check_song.cmake)
