# The browser build's intro: intro.js and intro.wasm, with the page's own
# files (index.html, page.js, wave_worklet.js) copied beside them, so the
# build folder is the site. The intro's frame loop runs unchanged: the module
# is suspended (asyncify) while a flip waits for the next animation frame,
# and only the calls on that way are instrumented.
add_executable(intro shell/main.cpp)
target_link_libraries(intro PRIVATE intro_core music platform_web)
set(intro_link_options
  --js-library ${CMAKE_SOURCE_DIR}/platform/web/web_library.js
  -sASYNCIFY -sASYNCIFY_IMPORTS=[web_wait_frame,web_wait_event] -sASYNCIFY_IGNORE_INDIRECT=1
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=[_main,_web_key_down,_web_page_shown,_web_background_run] -sEXPORTED_RUNTIME_METHODS=[ccall])
target_link_options(intro PRIVATE ${intro_link_options})
set_property(TARGET intro APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/web_library.js)
# index.html carries the asset folder's title (its <title> and the cover's
# heading), written in at configure time; the list and the page are read
# again whenever they change.
# The cover's words under it are the list's description and author, where
# it has them.
function(html_text out_var text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()
html_text(page_title "${ASSETS_TITLE}")
file(READ ${CMAKE_SOURCE_DIR}/platform/web/index.html page_text)
assets_info(page_description ${ASSETS_FOLDER} description "")
assets_info(page_author ${ASSETS_FOLDER} author "")
set(cover_words "<p>A tunnel, a logo, a scroller and a tracker song.</p>")
if(page_description)
  html_text(page_description "${page_description}")
  set(cover_words "<p>${page_description}</p>")
endif()
if(page_author)
  html_text(page_author "${page_author}")
  string(APPEND cover_words "<p>by ${page_author}</p>")
endif()
string(REPLACE "<p>A tunnel, a logo, a scroller and a tracker song.</p>" "${cover_words}" page_text "${page_text}")
string(REPLACE "<title>Brontavel / Quorimanth</title>" "<title>${page_title}</title>" page_text "${page_text}")
string(REPLACE "<h1>Brontavel / Quorimanth</h1>" "<h1>${page_title}</h1>" page_text "${page_text}")
file(WRITE ${CMAKE_BINARY_DIR}/generated/index.html "${page_text}")
configure_file(${CMAKE_BINARY_DIR}/generated/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/index.html)
set(web_page_copies ${CMAKE_BINARY_DIR}/index.html)
foreach(file page.js wave_worklet.js)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/web/${file} ${CMAKE_BINARY_DIR}/${file}
                     DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/${file})
  list(APPEND web_page_copies ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(web_page DEPENDS ${web_page_copies})
add_dependencies(intro web_page)

# What is shared: the one-file page, which plays opened straight from disk
# (tools/web/one_file.mjs), and the site zipped for hosting, named after the
# asset folder's title (NAME.html and NAME-web.zip).
find_program(NODE_PROGRAM node REQUIRED)
# intro.js and intro.wasm come from linking intro: naming the target brings
# them (a file of the link's own has no rule to name).
set(web_site_files index.html page.js wave_worklet.js intro.js intro.wasm)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${ASSETS_NAME}.html
                   COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/tools/web/one_file.mjs ${CMAKE_BINARY_DIR}
                           ${CMAKE_BINARY_DIR}/${ASSETS_NAME}.html
                   DEPENDS ${web_page_copies} intro ${CMAKE_SOURCE_DIR}/tools/web/one_file.mjs
                   COMMENT "Folding the site into ${ASSETS_NAME}.html")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${ASSETS_NAME}-web.zip
                   COMMAND ${CMAKE_COMMAND} -E rm -f ${ASSETS_NAME}-web.zip
                   COMMAND ${CMAKE_COMMAND} -E tar cf ${ASSETS_NAME}-web.zip --format=zip ${web_site_files}
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                   DEPENDS ${web_page_copies} intro
                   COMMENT "Zipping the site into ${ASSETS_NAME}-web.zip")
add_custom_target(web_share ALL DEPENDS ${CMAKE_BINARY_DIR}/${ASSETS_NAME}.html
                                        ${CMAKE_BINARY_DIR}/${ASSETS_NAME}-web.zip)

# A page for the tests alone, in modkit/: the intro carrying the tests' kit
# with a MOD song (tests/assets/modkit.cmake, the song written by the Linux
# build's song_check beside the embed tool), which the browser build's
# end-to-end test hears. Built only when named (make test-web).
get_filename_component(host_build ${HOST_EMBED} DIRECTORY)
get_filename_component(host_build ${host_build} DIRECTORY)
include(${CMAKE_SOURCE_DIR}/tests/assets/modkit.cmake)
add_modkit_folder(${host_build}/tests/song_check)
add_executable(intro-modkit EXCLUDE_FROM_ALL shell/main.cpp ${MODKIT_CPP})
target_link_libraries(intro-modkit PRIVATE intro_core music platform_web)
target_link_options(intro-modkit PRIVATE ${intro_link_options})
set_property(TARGET intro-modkit APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/web_library.js)
set_target_properties(intro-modkit PROPERTIES OUTPUT_NAME intro RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modkit)
add_custom_command(TARGET intro-modkit POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy ${web_page_copies} ${CMAKE_BINARY_DIR}/modkit/)
add_dependencies(intro-modkit web_page)
