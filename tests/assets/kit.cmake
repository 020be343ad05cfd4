# The second asset folder, tests/assets/kit: its own text (.txt), logo and
# other pictures (.png), song (complete mode) and title. One extra program,
# intro-capture-kit (intro-capture carrying the kit's resources instead of
# assets/), records the intro from it; kit_check compares a frame with the
# pictures the build draws from the kit's files.
set(kit_dir ${CMAKE_CURRENT_LIST_DIR}/kit)
set(kit_cpp ${CMAKE_BINARY_DIR}/generated/kit_resources.cpp)
# The program is built from a copy of the kit in a folder whose path has
# spaces and accents, as a maker's may (each file copied again when it
# changes); the pictures its list leaves out come from assets/.
set(kit_copy "${CMAKE_BINARY_DIR}/kit copy/Über den Tunnel")
foreach(file resources.list lens.png logo.png rahmen.png scroller.txt song.xm texture.png)
  configure_file(${kit_dir}/${file} "${kit_copy}/${file}" COPYONLY)
endforeach()
embed_assets("${kit_copy}" ${kit_cpp})
# The kit's table is an object of the program itself, so the linker takes
# its resources and never reaches the default table in embedded_resources.
add_executable(intro-capture-kit ${capture_sources} ${capture_dir}/frame_png.cpp
               ${capture_dir}/capture_system_posix.cpp ${kit_cpp})
target_link_libraries(intro-capture-kit PRIVATE tools_common intro_core music platform_headless PNG::PNG)
set_target_properties(intro-capture-kit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The kit again with a MOD song in place of its XM (song_check's MOD fixture,
# written when the build needs it): intro-capture-modkit records the intro
# playing it, as the Windows and browser builds' own cases do.
include(${CMAKE_SOURCE_DIR}/tests/assets/modkit.cmake)
add_modkit_capture(song_check)

add_executable(kit_check ${CMAKE_CURRENT_LIST_DIR}/kit_check.cpp)
add_executable(kit_song ${CMAKE_CURRENT_LIST_DIR}/kit_song.cpp)

add_test(NAME kit_capture
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/kit_capture.sh $<TARGET_FILE:intro-capture-kit>
          $<TARGET_FILE:embed> $<TARGET_FILE:kit_check> ${kit_dir} ${CMAKE_SOURCE_DIR}/scripts/assets-info
          ${CMAKE_BINARY_DIR}/kit_capture)
# The intro from the MOD kit plays its song: the sound it records is
# xmrender's render of the song from its start.
add_test(NAME kit_mod_capture
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/kit_mod_capture.sh $<TARGET_FILE:intro-capture-modkit>
          $<TARGET_FILE:xmrender> "${MODKIT_SONG}" ${CMAKE_BINARY_DIR}/kit_mod_capture)
# The kit's song is what kit_song writes with the XM writer.
add_test(NAME kit_song_regenerates
  COMMAND sh -c "\"$1\" \"$2\" && cmp \"$2\" \"$3\" || { echo \"$3 is not what kit_song writes\" >&2; exit 1; }" kit_song
          $<TARGET_FILE:kit_song> ${CMAKE_BINARY_DIR}/kit_song.xm ${kit_dir}/song.xm)

# What the build refuses in an asset folder, each with its message.
add_test(NAME asset_errors
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/asset_errors.sh $<TARGET_FILE:embed> ${CMAKE_SOURCE_DIR}
          ${CMAKE_BINARY_DIR}/asset_errors)

# A maker's folder as make checks it: each mistake in the maker's words, all
# at once; what it leaves out from assets/; the song's mode; the files' name.
add_test(NAME kit_mistakes
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/scripts/kit_mistakes.sh $<TARGET_FILE:embed> $<TARGET_FILE:song_check>
          $<TARGET_FILE:xmrender> ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
