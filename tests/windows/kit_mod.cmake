# windows_kit_mod: the Windows headless capture built from the tests' kit with
# a MOD song (tests/assets/modkit.cmake), run under Wine for four seconds of
# the intro: its sound is the Linux xmrender's render of the same MOD, byte
# for byte.
include(${CMAKE_SOURCE_DIR}/tests/assets/modkit.cmake)
add_modkit_capture(${HOST_BUILD_DIR}/tests/song_check)
add_test(NAME windows_kit_mod
  COMMAND ${CMAKE_SOURCE_DIR}/tests/assets/scripts/kit_mod_capture.sh $<TARGET_FILE:intro-capture-modkit>
          ${HOST_BUILD_DIR}/xmrender ${MODKIT_SONG} ${CMAKE_CURRENT_BINARY_DIR}/kit_mod_capture
          ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(windows_kit_mod PROPERTIES TIMEOUT 300)

# windows_kit_mod_e2e: intro-modkit.exe, the Windows intro itself with the
# same kit's resources compiled in, under Wine on a virtual X server with a
# sound server's null sink: the sound that reaches the sink is xmrender's
# render of the MOD.
set(modkit_gen ${CMAKE_BINARY_DIR}/generated/modkit)
file(MAKE_DIRECTORY ${modkit_gen})
embed_options(modkit_rc_options ${modkit_gen}/resources.rc.d)
add_custom_command(
  OUTPUT ${modkit_gen}/resources.rc ${modkit_gen}/main_icon.ico
  COMMAND ${EMBED} --rc ${modkit_rc_options} "${CMAKE_BINARY_DIR}/kit copy/MOD/resources.list" ${modkit_gen}/resources.rc
  DEPENDS ${EMBED} "${CMAKE_BINARY_DIR}/kit copy/MOD/resources.list" ${MODKIT_SONG}
          ${CMAKE_SOURCE_DIR}/assets/resources.list
  DEPFILE ${modkit_gen}/resources.rc.d
  COMMENT "Writing the MOD kit's resource script"
  VERBATIM)
add_custom_command(
  OUTPUT ${modkit_gen}/resources.o
  COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${modkit_gen}/resources.rc -o ${modkit_gen}/resources.o
  DEPENDS ${modkit_gen}/resources.rc ${modkit_gen}/main_icon.ico
  WORKING_DIRECTORY ${modkit_gen}
  COMMENT "Compiling the MOD kit's resources")
add_executable(intro-modkit ${CMAKE_SOURCE_DIR}/shell/main.cpp ${modkit_gen}/resources.o)
target_link_libraries(intro-modkit PRIVATE intro_core music platform_win32)
target_link_options(intro-modkit PRIVATE -mwindows)
set_target_properties(intro-modkit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
windows_program_resources(intro-modkit "The tests' MOD kit" "")
add_test(NAME windows_kit_mod_e2e
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/kit_mod_e2e.sh $<TARGET_FILE:intro-modkit> ${HOST_BUILD_DIR}/tests/x_probe
                 ${HOST_BUILD_DIR}/tests/e2e_match ${HOST_BUILD_DIR}/intro-capture-modkit
                 ${HOST_BUILD_DIR}/xmrender ${MODKIT_SONG})
set_tests_properties(windows_kit_mod_e2e PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)
