# The page of the browser build (make web, in WEB_PAGE_DIR) end to end in
# headless Chromium, served from 127.0.0.1; puppeteer-core comes from
# tests/web/node_modules (make web-driver).
set(WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "The browser build's page (make web)")
add_test(NAME web_e2e COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/web/intro_e2e.mjs ${WEB_PAGE_DIR})
# Alone, so that the timing it watches (a second of sound, the tunnel frozen
# for half a second) is not that of a machine busy with other tests.
set_tests_properties(web_e2e PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)

add_test(NAME serve_web COMMAND node --test ${CMAKE_CURRENT_SOURCE_DIR}/web/serve_web_test.mjs)
