# The page of the browser build (make web, in WEB_PAGE_DIR) end to end in
# headless Chromium, served from 127.0.0.1; puppeteer-core comes from
# tests/web/node_modules (make web-driver).
set(WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "The browser build's page (make web)")
add_test(NAME web_e2e COMMAND node ${CMAKE_CURRENT_SOURCE_DIR}/web/intro_e2e.mjs ${WEB_PAGE_DIR})
set_tests_properties(web_e2e PROPERTIES TIMEOUT 300)

add_test(NAME serve_web COMMAND node --test ${CMAKE_CURRENT_SOURCE_DIR}/web/serve_web_test.mjs)
