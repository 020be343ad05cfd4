# The renderer's channels: --stems beside the mix (the mix unchanged, the
# stems adding up to it, the same in parts as in one process), a stem equal
# to --solo of its channel, --mute L and --solo L adding up to the mix,
# --loops, and each kind of bad channel list with its reason.
# Lists keep their empty items (the empty channel list).
cmake_policy(SET CMP0007 NEW)
set(dir ${WORK}/xmrender-channels)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
set(failures "")

macro(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
endmacro()
macro(fail what)
  list(APPEND failures "${what} (exit ${result}: ${output} ${error})")
endmacro()
macro(expect_same a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE different)
  if(different)
    list(APPEND failures "${what}: ${a} and ${b} differ")
  endif()
endmacro()

run(${SONG_CHECK} eight-fixture ${dir}/eight.xm)
run(${XMRENDER} ${dir}/eight.xm ${dir}/plain.wav --quiet --jobs 1)
run(${XMRENDER} ${dir}/eight.xm ${dir}/mix.wav --quiet --jobs 1 --stems ${dir}/stems)
if(NOT result EQUAL 0)
  fail("a render with stems")
endif()
expect_same(${dir}/plain.wav ${dir}/mix.wav "the mix is the same with stems")
set(stems "")
foreach(c 01 02 03 04 05 06 07 08)
  list(APPEND stems ${dir}/stems/${c}.wav)
endforeach()
if(EXISTS ${dir}/stems/09.wav)
  list(APPEND failures "a stem for a channel the song does not have")
endif()
run(${SONG_CHECK} adds-up ${dir}/mix.wav ${stems})
if(NOT result EQUAL 0)
  fail("the stems add up to the mix")
endif()
# In parts (processes of their own), the mix and every stem are the same.
run(${XMRENDER} ${dir}/eight.xm ${dir}/parts.wav --quiet --jobs 3 --stems ${dir}/parts)
expect_same(${dir}/mix.wav ${dir}/parts.wav "the mix in parts")
foreach(c 01 02 03 04 05 06 07 08)
  expect_same(${dir}/stems/${c}.wav ${dir}/parts/${c}.wav "stem ${c} in parts")
endforeach()

foreach(c 1 6)
  run(${XMRENDER} ${dir}/eight.xm ${dir}/solo${c}.wav --quiet --solo ${c})
  expect_same(${dir}/solo${c}.wav ${dir}/stems/0${c}.wav "--solo ${c} is stem ${c}")
endforeach()
# Every channel solo is the mix itself.
run(${XMRENDER} ${dir}/eight.xm ${dir}/all.wav --quiet --solo 1-8)
expect_same(${dir}/plain.wav ${dir}/all.wav "--solo 1-8 is the mix")
run(${XMRENDER} ${dir}/eight.xm ${dir}/solo.wav --quiet --solo 1,3,5-6)
run(${XMRENDER} ${dir}/eight.xm ${dir}/mute.wav --quiet --mute 1,3,5-6)
run(${SONG_CHECK} adds-up ${dir}/mix.wav ${dir}/solo.wav ${dir}/mute.wav)
if(NOT result EQUAL 0)
  fail("--mute and --solo of the same list add up to the mix")
endif()

# Channels past 32 (complete mode plays them; the default mode leaves them
# out): --solo and --mute of channel 40 add up to the mix, channel 40 alone
# is heard and is not channel 1, and the default mode's solo of it is the
# silence of every channel muted.
run(${SONG_CHECK} wide-fixture ${dir}/wide.xm)
run(${XMRENDER} ${dir}/wide.xm ${dir}/wide.wav --quiet --full)
run(${XMRENDER} ${dir}/wide.xm ${dir}/wide-40.wav --quiet --full --solo 40)
run(${XMRENDER} ${dir}/wide.xm ${dir}/wide-not-40.wav --quiet --full --mute 40)
run(${XMRENDER} ${dir}/wide.xm ${dir}/wide-1.wav --quiet --full --solo 1)
run(${XMRENDER} ${dir}/wide.xm ${dir}/wide-none.wav --quiet --full --mute 1-64)
run(${XMRENDER} ${dir}/wide.xm ${dir}/wide-default-40.wav --quiet --solo 40)
run(${SONG_CHECK} adds-up ${dir}/wide.wav ${dir}/wide-40.wav ${dir}/wide-not-40.wav)
if(NOT result EQUAL 0)
  fail("--solo 40 and --mute 40 add up to the mix of 64 channels")
endif()
foreach(other wide-1 wide-none)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${dir}/wide-40.wav ${dir}/${other}.wav
                  RESULT_VARIABLE different)
  if(NOT different)
    list(APPEND failures "--solo 40 of 64 channels is the same as ${other}")
  endif()
endforeach()
expect_same(${dir}/wide-none.wav ${dir}/wide-default-40.wav "the default mode leaves channel 40 out")

# --loops: once is the default; twice starts with once and goes on from the
# restart position, as long again less the first order.
run(${XMRENDER} ${dir}/eight.xm ${dir}/once.wav --quiet --loops 1)
expect_same(${dir}/plain.wav ${dir}/once.wav "--loops 1 is the default")
run(${XMRENDER} ${dir}/eight.xm - --quiet --loops 2 OUTPUT_FILE ${dir}/twice.wav)
run(${XMRENDER} ${dir}/eight.xm ${dir}/twice-file.wav --quiet --loops 2)
expect_same(${dir}/twice.wav ${dir}/twice-file.wav "--loops 2 to a pipe and to a file")
file(SIZE ${dir}/once.wav once_size)
file(SIZE ${dir}/twice.wav twice_size)
# Orders 0 1 2 1 of 64 rows at 6 ticks of 882 frames; the restart is order 1.
math(EXPR once_expected "44 + 4 * 4 * 64 * 6 * 882")
math(EXPR twice_expected "44 + 4 * 7 * 64 * 6 * 882")
if(NOT once_size EQUAL once_expected OR NOT twice_size EQUAL twice_expected)
  list(APPEND failures "--loops: ${once_size} and ${twice_size} bytes, not ${once_expected} and ${twice_expected}")
endif()
file(READ ${dir}/once.wav once_hex OFFSET 44 HEX)
math(EXPR once_data "${once_size} - 44")
file(READ ${dir}/twice.wav twice_hex OFFSET 44 LIMIT ${once_data} HEX)
if(NOT once_hex STREQUAL twice_hex)
  list(APPEND failures "--loops 2 starts with the song once")
endif()
run(${XMRENDER} ${dir}/eight.xm ${dir}/x.wav --loops 0)
if(NOT result EQUAL 2 OR NOT error MATCHES "bad number of loops")
  fail("--loops 0 gives the usage")
endif()
run(${XMRENDER} ${dir}/eight.xm ${dir}/x.wav --loops 2 --seconds 3)
if(NOT result EQUAL 2 OR NOT error MATCHES "--loops and --seconds do not go together")
  fail("--loops with --seconds gives the usage")
endif()

# Bad lists: the list, the option and why, exit status 2, nothing written.
set(bad_lists
  "--solo|0|channels are counted from 1"
  "--mute|99|channel 99 is not in the song, which has 8 channels"
  "--solo|a-b|\"a\" is not a channel number"
  "--solo||it names no channel"
  "--mute|6-2|the range 6-2 runs backwards"
  "--solo|1,,2|a channel number is missing"
  "--solo|3-|a channel number is missing"
  "--mute|2x|\"x\" is not a channel number")
foreach(case IN LISTS bad_lists)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 option)
  list(GET parts 1 list)
  list(GET parts 2 why)
  # Called directly: the macro's arguments would lose the empty list.
  execute_process(COMMAND ${XMRENDER} ${dir}/eight.xm ${dir}/bad.wav --quiet ${option} "${list}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  set(expected "xmrender: bad channel list \"${list}\" for ${option}: ${why}\n")
  if(NOT result EQUAL 2 OR NOT error STREQUAL expected OR EXISTS ${dir}/bad.wav)
    fail("${option} \"${list}\": expected ${expected}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "xmrender's channels:\n  ${text}")
endif()
