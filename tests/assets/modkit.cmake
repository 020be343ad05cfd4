# The tests' kit (tests/assets/kit) with a MOD song in place of its XM, the
# song written at build time by SONG_CHECK's MOD fixture. The Windows and
# browser builds make it with the Linux build's song_check; their own
# end-to-end cases then hear the intro play the MOD kit, as the Linux
# build's kit_mod_capture does (tests/assets/kit.cmake).
#
# add_modkit_folder(SONG_CHECK): the kit's copy, "kit copy/MOD" in the build
# folder; MODKIT_SONG is its song and MODKIT_CPP the table of its resources.
function(add_modkit_folder song_check)
  set(kit_dir ${CMAKE_SOURCE_DIR}/tests/assets/kit)
  set(modkit_cpp ${CMAKE_BINARY_DIR}/generated/modkit_resources.cpp)
  set(modkit_copy "${CMAKE_BINARY_DIR}/kit copy/MOD")
  foreach(file lens.png logo.png rahmen.png scroller.txt texture.png)
    configure_file(${kit_dir}/${file} "${modkit_copy}/${file}" COPYONLY)
  endforeach()
  file(READ ${kit_dir}/resources.list kit_list)
  string(REPLACE "MUSIC RCDATA song.xm" "MUSIC RCDATA song.mod" modkit_list "${kit_list}")
  file(CONFIGURE OUTPUT "${modkit_copy}/resources.list" CONTENT "${modkit_list}" @ONLY)
  add_custom_command(OUTPUT "${modkit_copy}/song.mod"
    COMMAND ${song_check} mod-fixture "${modkit_copy}/song.mod"
    DEPENDS ${song_check}
    COMMENT "Writing the MOD kit's song"
    VERBATIM)
  embed_assets("${modkit_copy}" ${modkit_cpp} "${modkit_copy}/song.mod")
  set(MODKIT_SONG "${modkit_copy}/song.mod" PARENT_SCOPE)
  set(MODKIT_CPP ${modkit_cpp} PARENT_SCOPE)
endfunction()

# add_modkit_capture(SONG_CHECK): intro-capture-modkit, the headless capture
# carrying the MOD kit; MODKIT_SONG is its song.
function(add_modkit_capture song_check)
  add_modkit_folder(${song_check})
  add_executable(intro-capture-modkit ${capture_sources} ${capture_system_sources} ${MODKIT_CPP})
  target_link_libraries(intro-capture-modkit PRIVATE tools_common intro_core music platform_headless
                                                     ${system_capture_libraries})
  set_target_properties(intro-capture-modkit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  set(MODKIT_SONG ${MODKIT_SONG} PARENT_SCOPE)
endfunction()
