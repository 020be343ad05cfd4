# Loads the song with the player (xmrender --check) and fails the build when
# the player refuses it; what the player would leave out is only shown.
#   cmake -DXMRENDER=... -DSONG=... -DSTAMP=... -P check_song.cmake
execute_process(COMMAND ${XMRENDER} --check ${SONG} RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_VARIABLE why)
if(status EQUAL 3)
  message(WARNING "${SONG} uses what the player does not play:\n${found}")
elseif(NOT status EQUAL 0)
  string(STRIP "${why}" why)
  message(FATAL_ERROR "the intro's song cannot be played: ${why}")
endif()
file(TOUCH ${STAMP})
