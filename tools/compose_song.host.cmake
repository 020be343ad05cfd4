# The song composer: `make assets` rewrites assets/music.xm from it.
add_executable(compose_song ${CMAKE_CURRENT_SOURCE_DIR}/compose_song.cpp)
add_custom_target(compose_music
  COMMAND compose_song ${CMAKE_SOURCE_DIR}/assets/music.xm
  DEPENDS compose_song
  COMMENT "Composing assets/music.xm")
add_dependencies(assets compose_music)
