# The committed song is exactly what the composer writes today. Included by
# tests/CMakeLists.txt it adds the test; run as a script (-P) it is the test.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_test(NAME song_regenerates_byte_for_byte
    COMMAND ${CMAKE_COMMAND}
      -DCOMPOSER=$<TARGET_FILE:compose_song>
      -DSONG=${CMAKE_SOURCE_DIR}/assets/music.xm
      -DOUT=${CMAKE_BINARY_DIR}/music_regenerated.xm
      -P ${CMAKE_CURRENT_LIST_FILE})
  return()
endif()

execute_process(COMMAND ${COMPOSER} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "compose_song failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${SONG} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${SONG} is not what compose_song writes now; run `make assets` and commit it")
endif()
