# The build's song check: the intro's song passes; a file the player refuses
# fails with the file and the player's reason; a song with what the default
# mode leaves out passes with a warning that names it and says how to switch,
# and in complete mode (MUSIC_MODE complete) passes without a word, while
# what even complete mode does not play is still shown. Called by ctest with
# -DXMRENDER=... -DSONG_CHECK=... -DCHECK=tools/assets/check_song.cmake -DSONG=assets/music.xm -DOUT=...
cmake_policy(SET CMP0007 NEW) # the cases' empty last field stays a field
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

# name|fixture|mode|what the output must match ("" for no warning at all)
set(cases
  "vibrato default|vibrato-fixture|default|uses what the player does not play: effect 4 \\(vibrato\\).*music-mode complete"
  "vibrato complete|vibrato-fixture|complete|"
  "unknown complete|unknown-fixture|complete|uses what even the player's complete mode does not play: effect I")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 fixture)
  list(GET parts 2 mode)
  list(LENGTH parts count)
  set(wanted "")
  if(count GREATER 3)
    list(GET parts 3 wanted)
  endif()
  execute_process(COMMAND ${SONG_CHECK} ${fixture} ${OUT}/${fixture}.xm)
  file(REMOVE ${OUT}/case.checked)
  execute_process(COMMAND ${CMAKE_COMMAND} -DXMRENDER=${XMRENDER} -DSONG=${OUT}/${fixture}.xm
                          -DSTAMP=${OUT}/case.checked -DMUSIC_MODE=${mode} -P ${CHECK}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
  if(NOT status EQUAL 0 OR NOT EXISTS ${OUT}/case.checked)
    message(FATAL_ERROR "${name}: the check fails (${status}): ${errors}")
  endif()
  if(wanted STREQUAL "" AND NOT errors STREQUAL "")
    message(FATAL_ERROR "${name}: a warning where none is due: ${errors}")
  elseif(NOT wanted STREQUAL "" AND NOT errors MATCHES "${wanted}")
    message(FATAL_ERROR "${name}: '${errors}' does not match '${wanted}'")
  endif()
endforeach()
