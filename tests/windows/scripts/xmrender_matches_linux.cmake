# Run as a script (-P): xmrender.exe (under Wine, WINDOWS_XMRENDER being the
# runner and the program) writes byte for byte what the Linux xmrender
# (LINUX_XMRENDER) writes: the intro's song, the seed songs of the fuzzer
# (sample loops of both kinds, note cuts, the effects) and the player tests'
# fixtures (a short one at another rate, a long one with tempo changes); to a
# file, over a file that is there already, to standard output (binary: a
# text-mode stream would turn each byte 10 into 13 10), and with --jobs (in
# parts on Linux, in one process on Windows). A song that does not load gets
# the same one-line reason; the null device is written in place.
cmake_policy(VERSION 3.25)
set(dir ${WORK})
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})
set(failures "")
foreach(program IN ITEMS ${LINUX_XMRENDER} ${SONG_CHECK})
  if(NOT EXISTS ${program})
    message(FATAL_ERROR "${program} is not built (make test-windows builds it)")
  endif()
endforeach()

execute_process(COMMAND ${SONG_CHECK} fixture ${dir}/fixture.xm RESULT_VARIABLE made_short)
execute_process(COMMAND ${SONG_CHECK} long-fixture ${dir}/long.xm RESULT_VARIABLE made_long)
if(NOT made_short EQUAL 0 OR NOT made_long EQUAL 0)
  message(FATAL_ERROR "song_check could not write the fixtures")
endif()

# NAME SONG OUTPUT(file or -) ARGUMENTS...
set(cases
  "music|${SOURCE_DIR}/assets/music.xm|file"
  "music-stdout|${SOURCE_DIR}/assets/music.xm|-"
  "amiga|${SOURCE_DIR}/fuzz/corpus/amiga.xm|file"
  "cut|${SOURCE_DIR}/fuzz/corpus/cut.xm|file"
  "effects|${SOURCE_DIR}/fuzz/corpus/effects.xm|file"
  "fixture-22050|${dir}/fixture.xm|file|--rate,22050"
  "long-jobs-3|${dir}/long.xm|file|--jobs,3"
  "long-stdout|${dir}/long.xm|-")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 song)
  list(GET fields 2 output)
  set(arguments "")
  list(LENGTH fields count)
  if(count GREATER 3)
    list(GET fields 3 arguments)
    string(REPLACE "," ";" arguments "${arguments}")
  endif()
  set(linux_wav ${dir}/${name}-linux.wav)
  set(windows_wav ${dir}/${name}-windows.wav)
  execute_process(COMMAND ${LINUX_XMRENDER} ${song} ${linux_wav} ${arguments}
                  RESULT_VARIABLE linux_result ERROR_VARIABLE linux_error)
  if(output STREQUAL "-")
    execute_process(COMMAND ${WINDOWS_XMRENDER} ${song} - ${arguments} OUTPUT_FILE ${windows_wav}
                    RESULT_VARIABLE windows_result ERROR_VARIABLE windows_error)
  else()
    # Something is there already: the finished render takes its place.
    file(WRITE ${windows_wav} "an older file\n")
    execute_process(COMMAND ${WINDOWS_XMRENDER} ${song} ${windows_wav} ${arguments}
                    RESULT_VARIABLE windows_result ERROR_VARIABLE windows_error)
  endif()
  if(NOT linux_result EQUAL 0)
    list(APPEND failures "${name}: the Linux xmrender failed (${linux_result}: ${linux_error})")
  elseif(NOT windows_result EQUAL 0)
    list(APPEND failures "${name}: xmrender.exe failed (${windows_result}: ${windows_error})")
  else()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${linux_wav} ${windows_wav} RESULT_VARIABLE differs)
    file(SIZE ${linux_wav} linux_size)
    file(SIZE ${windows_wav} windows_size)
    if(differs EQUAL 0)
      message(STATUS "${name}: the same ${linux_size} bytes")
    else()
      list(APPEND failures "${name}: xmrender.exe wrote other bytes (${windows_size} bytes, Linux ${linux_size})")
    endif()
  endif()
endforeach()

# The same reason for a song that is not there, and nothing written.
execute_process(COMMAND ${WINDOWS_XMRENDER} ${dir}/missing.xm ${dir}/missing.wav
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 1 OR NOT error STREQUAL "xmrender: ${dir}/missing.xm: No such file or directory\n"
   OR EXISTS ${dir}/missing.wav)
  list(APPEND failures "a missing song: exit ${result}, \"${error}\"")
endif()

# The null device is written in place, as /dev/null is on Linux: no
# temporary file beside it, nothing renamed over it.
execute_process(COMMAND ${WINDOWS_XMRENDER} ${SOURCE_DIR}/fuzz/corpus/cut.xm NUL WORKING_DIRECTORY ${dir}
                RESULT_VARIABLE result ERROR_VARIABLE error)
file(GLOB leftovers_nul ${dir}/NUL*)
if(NOT result EQUAL 0 OR leftovers_nul)
  list(APPEND failures "rendering to NUL: exit ${result}, \"${error}\", left ${leftovers_nul}")
endif()

file(GLOB leftovers ${dir}/*.tmp-*)
if(leftovers)
  list(APPEND failures "temporary files were left: ${leftovers}")
endif()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
