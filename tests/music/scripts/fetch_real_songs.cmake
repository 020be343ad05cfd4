# Fetches heroes-sound-tracks with apt-get download and unpacks it with
# dpkg -x into WORK (once; later runs find it there). A failed download fails
# the test (scripts/setup keeps the package lists that know the package);
# only with ALLOW_TEST_SKIPS=1 in the environment is it reported as skipped.
file(GLOB songs ${WORK}/root/usr/share/games/heroes/mod/*.xm)
if(songs)
  return()
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND apt-get download heroes-sound-tracks WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB packages ${WORK}/heroes-sound-tracks_*.deb)
if(NOT result EQUAL 0 OR NOT packages)
  if("$ENV{ALLOW_TEST_SKIPS}" STREQUAL "1")
    message("SKIPPED: heroes-sound-tracks could not be downloaded (ALLOW_TEST_SKIPS=1): ${output}")
    return()
  endif()
  message(FATAL_ERROR "heroes-sound-tracks could not be downloaded with apt-get download in ${WORK}: ${output}\n"
                      "The package lists may not know it (scripts/setup updates them), or there is no network. "
                      "To let this and the real songs' render be skipped instead, set ALLOW_TEST_SKIPS=1.")
endif()
list(GET packages 0 package)
execute_process(COMMAND dpkg -x ${package} ${WORK}/root RESULT_VARIABLE result ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg -x ${package} failed: ${output}")
endif()
