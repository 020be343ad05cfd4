# The build's song check: the intro's song passes; a file the player refuses
# fails with the file and the player's reason. Called by ctest with
# -DXMRENDER=... -DCHECK=tools/assets/check_song.cmake -DSONG=assets/music.xm -DOUT=...
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -DXMRENDER=${XMRENDER} -DSONG=${SONG} -DSTAMP=${OUT}/good.checked -P ${CHECK}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUT}/good.checked)
  message(FATAL_ERROR "the intro's song does not pass (${status}): ${errors}")
endif()
file(WRITE ${OUT}/junk.xm "Extended Module: and nothing after")
execute_process(COMMAND ${CMAKE_COMMAND} -DXMRENDER=${XMRENDER} -DSONG=${OUT}/junk.xm -DSTAMP=${OUT}/junk.checked
                        -P ${CHECK}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
# CMake folds a long message over several lines.
string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
if(status EQUAL 0 OR EXISTS ${OUT}/junk.checked OR NOT errors MATCHES "junk.xm: header size beyond the end")
  message(FATAL_ERROR "a song the player refuses passes (${status}): ${errors}")
endif()
