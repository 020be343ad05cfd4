# Runs `embed --rc` on the committed resource list and checks the script line
# by line and the icon byte by byte; then lists embed must refuse, each
# leaving no script behind. Called by ctest with -DEMBED=... -DASSETS=... -DOUT=...
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

execute_process(COMMAND ${EMBED} --rc ${ASSETS}/resources.list ${OUT}/resources.rc
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "embed --rc failed (${status}): ${errors}")
endif()

# Every list line becomes NAME KIND "absolute path"; the icon names the .ico
# written beside the script.
file(STRINGS ${ASSETS}/resources.list entries REGEX "^[^#]")
file(STRINGS ${OUT}/resources.rc script REGEX "^[^/]")
list(LENGTH entries entry_count)
list(LENGTH script script_count)
if(NOT entry_count EQUAL script_count)
  message(FATAL_ERROR "${entry_count} resources listed, ${script_count} in the script")
endif()
math(EXPR last "${entry_count} - 1")
foreach(i RANGE ${last})
  list(GET entries ${i} entry)
  list(GET script ${i} line)
  string(REGEX MATCH "^([^ ]+) +([^ ]+) +([^ ]+)$" _ "${entry}")
  set(name ${CMAKE_MATCH_1})
  set(kind ${CMAKE_MATCH_2})
  set(path ${ASSETS}/${CMAKE_MATCH_3})
  if(kind STREQUAL "ICON")
    set(path ${OUT}/main_icon.ico)
  elseif(path MATCHES "\\.(txt|png)$")
    # A picture drawn from a text or converted from a PNG: its .bmp beside the script.
    string(TOLOWER ${name} lower_name)
    set(path ${OUT}/${lower_name}.bmp)
  endif()
  if(NOT line STREQUAL "${name} ${kind} \"${path}\"")
    message(FATAL_ERROR "script line ${i}: '${line}', expected '${name} ${kind} \"${path}\"'")
  endif()
endforeach()

# The icon: directory, one 32 x 32 x 24 entry, the info header with the height
# doubled, the bitmap's rows as they are (both bottom-up) and a zero mask.
file(READ ${OUT}/main_icon.ico icon HEX)
file(READ ${ASSETS}/icon.bmp bmp HEX)
string(LENGTH "${icon}" icon_digits)
if(NOT icon_digits EQUAL 6524) # 22 + 40 + 3072 + 128 bytes
  message(FATAL_ERROR "main_icon.ico holds ${icon_digits} hex digits, expected 6524")
endif()
string(SUBSTRING "${icon}" 0 124 icon_headers)
set(expected_headers "000001000100" "2020000001001800a80c000016000000"
    "280000002000000040000000010018000000000080" "0c0000" "00000000" "00000000" "00000000" "00000000")
string(REPLACE ";" "" expected_headers "${expected_headers}")
if(NOT icon_headers STREQUAL expected_headers)
  message(FATAL_ERROR "icon headers ${icon_headers}, expected ${expected_headers}")
endif()
string(SUBSTRING "${icon}" 124 6144 icon_rows)
string(SUBSTRING "${bmp}" 108 6144 bmp_rows)
if(NOT icon_rows STREQUAL bmp_rows)
  message(FATAL_ERROR "the icon's colour rows differ from icon.bmp's")
endif()
string(SUBSTRING "${icon}" 6268 256 icon_mask)
string(REPEAT "0" 256 zero_mask)
if(NOT icon_mask STREQUAL zero_mask)
  message(FATAL_ERROR "the icon's mask is not all zero: ${icon_mask}")
endif()

# The music-mode setting becomes the resource MUSIC_MODE, its word in a file
# beside the script (and in the C++ table, the word's bytes).
file(MAKE_DIRECTORY ${OUT}/mode)
file(WRITE ${OUT}/mode/resources.list "# a list with the setting\nmusic-mode complete\n")
execute_process(COMMAND ${EMBED} --rc ${OUT}/mode/resources.list ${OUT}/mode/out.rc RESULT_VARIABLE status
                ERROR_VARIABLE errors)
file(STRINGS ${OUT}/mode/out.rc mode_script REGEX "^[^/]")
if(EXISTS ${OUT}/mode/music_mode.txt)
  file(READ ${OUT}/mode/music_mode.txt mode_word)
endif()
if(NOT status EQUAL 0 OR NOT mode_script STREQUAL "MUSIC_MODE RCDATA \"${OUT}/mode/music_mode.txt\""
   OR NOT mode_word STREQUAL "complete")
  message(FATAL_ERROR "music-mode complete: status ${status} '${errors}', script '${mode_script}', word '${mode_word}'")
endif()
execute_process(COMMAND ${EMBED} ${OUT}/mode/resources.list ${OUT}/mode/out.cpp RESULT_VARIABLE status)
file(READ ${OUT}/mode/out.cpp mode_table)
# "complete" as bytes: 99 111 109 112 108 101 116 101.
if(NOT status EQUAL 0 OR NOT mode_table MATCHES "99,111,109,112,108,101,116,101,0}"
   OR NOT mode_table MATCHES "\"MUSIC_MODE\", resource_0, 8}")
  message(FATAL_ERROR "music-mode complete in the C++ table: status ${status}: ${mode_table}")
endif()

# The scroller's picture drawn from assets/scroller.txt beside the script is
# the one the intro has always shown.
file(SHA256 ${OUT}/text.bmp text_hash)
if(NOT text_hash STREQUAL "ffd93fbe3893a33a06b1c40ef76b2fe7334f6d14e57aa4b540df693ce8ab8b4a")
  message(FATAL_ERROR "the text picture beside the script is not the intro's text.bmp (${text_hash})")
endif()

# The title setting becomes the resource TITLE, its UTF-8 text in a file
# beside the script.
file(MAKE_DIRECTORY ${OUT}/title)
file(WRITE ${OUT}/title/resources.list "title  Ein Titel: \"Über\" & mehr \nversion 1.2.3\n")
execute_process(COMMAND ${EMBED} --rc ${OUT}/title/resources.list ${OUT}/title/out.rc RESULT_VARIABLE status
                ERROR_VARIABLE errors)
file(STRINGS ${OUT}/title/out.rc title_script REGEX "^[^/]")
if(EXISTS ${OUT}/title/title.txt)
  file(READ ${OUT}/title/title.txt title_text)
endif()
if(NOT status EQUAL 0 OR NOT title_script STREQUAL "TITLE RCDATA \"${OUT}/title/title.txt\""
   OR NOT title_text STREQUAL "Ein Titel: \"Über\" & mehr")
  message(FATAL_ERROR "title: status ${status} '${errors}', script '${title_script}', text '${title_text}'")
endif()

# Refusals: a clear message, a failing status and no script (a ; in a
# message is matched by a dot: it would split the list).
file(COPY ${ASSETS}/icon.bmp ${ASSETS}/texture.bmp DESTINATION ${OUT}/bad)
# A file that starts as a bitmap file does, with words where the headers would be.
file(WRITE ${OUT}/bad/broken.bmp "BM and then words where the bitmap's headers and its rows would stand")
set(bad_lists
  "LOGO BITMAP texture.bmp|texture.bmp \\(LOGO\\): 256 x 256 pixels. the intro needs 320 x 100"
  "X BITMAP broken.bmp|broken.bmp \\(X\\): not an uncompressed bitmap"
  "X SOUND icon.bmp|unknown kind"
  "X BITMAP missing.bmp|X: no file missing.bmp in .*/bad: put the file there"
  "X ICON texture.bmp|24-bit"
  "A ICON icon.bmp\nB ICON icon.bmp|only one ICON"
  "X RCDATA|expected NAME KIND FILE"
  "music-mode loud|music-mode is auto, default or complete"
  "music-mode|music-mode is auto, default or complete"
  "title|the title is empty"
  "version 1.2.x|version is three numbers")
foreach(bad IN LISTS bad_lists)
  string(REPLACE "|" ";" parts "${bad}")
  list(GET parts 0 list_text)
  list(GET parts 1 wanted)
  string(REPLACE "\\n" "\n" list_text "${list_text}")
  file(WRITE ${OUT}/bad/resources.list "${list_text}\n")
  file(REMOVE ${OUT}/bad/out.rc)
  execute_process(COMMAND ${EMBED} --rc ${OUT}/bad/resources.list ${OUT}/bad/out.rc
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(status EQUAL 0 OR NOT errors MATCHES "${wanted}" OR EXISTS ${OUT}/bad/out.rc)
    message(FATAL_ERROR "list '${list_text}': status ${status}, '${errors}', expected a refusal with '${wanted}' and no script")
  endif()
endforeach()
list(LENGTH bad_lists bad_count)
message(STATUS "embed --rc wrote ${script_count} resources and a 32 x 32 icon, and refused ${bad_count} bad lists")
