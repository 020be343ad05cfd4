# The page of the browser build (make web, in WEB_PAGE_DIR) end to end in
# headless Chromium, served from 127.0.0.1; puppeteer-core comes from
# tests/web/node_modules (make web-driver).
set(WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "The browser build's page (make web)")
# Its pictures and sound are compared with those of the Linux build's
# programs (the headless capture, xmrender) by its e2e_match.
add_test(NAME web_e2e COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/web/intro_e2e.mjs ${WEB_PAGE_DIR}
                              ${HOST_BUILD_DIR}/tests/e2e_match ${HOST_BUILD_DIR}/intro-capture ${HOST_BUILD_DIR}/xmrender
                              ${CMAKE_SOURCE_DIR}/assets/music.xm ${CMAKE_SOURCE_DIR}/assets/herz.bmp)
# Alone, so that the timing it watches (a second of sound, the tunnel frozen
# for half a second, the opening circle polled) is not that of a machine busy
# with other tests.
set_tests_properties(web_e2e PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

add_test(NAME serve_web COMMAND node --test ${CMAKE_CURRENT_SOURCE_DIR}/web/serve_web_test.mjs)

# The one-file page opened from disk, its picture compared with the headless
# capture's; alone, for the second of sound it watches.
add_test(NAME web_one_file COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/web/one_file_e2e.mjs ${WEB_PAGE_DIR}
                                   ${HOST_BUILD_DIR}/tests/e2e_match ${HOST_BUILD_DIR}/intro-capture)
set_tests_properties(web_one_file PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

# The page on an emulated phone, portrait and landscape: touch, turning, the
# page hidden and shown; its end picture compared with assets/herz.bmp by the
# Linux build's e2e_match. Alone, for the frames and the sound it watches.
add_test(NAME web_touch COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/web/touch_e2e.mjs ${WEB_PAGE_DIR}
                                ${HOST_BUILD_DIR}/tests/e2e_match ${CMAKE_SOURCE_DIR}/assets/herz.bmp)
set_tests_properties(web_touch PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
