# Loads the song with the player (xmrender --check) and fails the build when
# the player refuses it; what the player would leave out is only shown. With
# MUSIC_MODE complete (the intro plays its song in complete mode) the check is
# complete mode's: only what even that mode does not play is shown.
#   cmake -DXMRENDER=... -DSONG=... -DSTAMP=... [-DMUSIC_MODE=complete] -P check_song.cmake
set(mode_arguments "")
set(what "what the player does not play")
if(MUSIC_MODE STREQUAL "complete")
  set(mode_arguments --full)
  set(what "what even the player's complete mode does not play")
endif()
execute_process(COMMAND ${XMRENDER} --check ${mode_arguments} ${SONG} RESULT_VARIABLE status OUTPUT_VARIABLE found
                ERROR_VARIABLE why)
if(status EQUAL 3)
  message(WARNING "${SONG} uses ${what}:\n${found}")
elseif(NOT status EQUAL 0)
  string(STRIP "${why}" why)
  message(FATAL_ERROR "the intro's song cannot be played: ${why}")
endif()
file(TOUCH ${STAMP})
