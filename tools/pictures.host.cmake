# The picture generator: `make assets` rewrites the pictures in assets/.
find_package(Freetype REQUIRED)
file(GLOB picture_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pictures/*.cpp)
add_executable(gen_pictures ${CMAKE_CURRENT_SOURCE_DIR}/gen_pictures.cpp ${picture_sources})
target_link_libraries(gen_pictures PRIVATE Freetype::Freetype)
add_custom_target(draw_pictures
  COMMAND gen_pictures ${CMAKE_SOURCE_DIR}/assets
  DEPENDS gen_pictures
  COMMENT "Drawing the pictures in assets/")
add_dependencies(assets draw_pictures)
