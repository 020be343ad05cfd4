# The asset folder the programs carry: ASSETS_DIR (the Makefile's ASSETS,
# made absolute), laid out like assets/: a resources.list naming its files.
# What the list says of the release (title, version, name) comes from
# scripts/assets-info, which the Makefile asks too, so both agree.
set(ASSETS_DIR ${CMAKE_SOURCE_DIR}/assets CACHE PATH
    "The asset folder the programs carry: a resources.list and the files it names")
get_filename_component(ASSETS_FOLDER "${ASSETS_DIR}" ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
if(NOT EXISTS ${ASSETS_FOLDER}/resources.list)
  message(FATAL_ERROR "ASSETS_DIR ${ASSETS_FOLDER} holds no resources.list (an asset folder is laid out like assets/)")
endif()

# OUT_VAR = what scripts/assets-info says of DIR (title, version or name).
function(assets_info out_var dir what)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/assets-info ${dir} ${what}
                  OUTPUT_VARIABLE value ERROR_VARIABLE errors RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${errors}")
  endif()
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()
assets_info(ASSETS_TITLE ${ASSETS_FOLDER} title)
assets_info(ASSETS_VERSION ${ASSETS_FOLDER} version)
assets_info(ASSETS_NAME ${ASSETS_FOLDER} name)

# Reads DIR's list (again whenever it changes): PREFIX_FILES, the files it
# names (the build's inputs), PREFIX_MUSIC_MODE (default or complete) and
# PREFIX_SONG, the MUSIC line's file.
function(read_asset_list dir prefix)
  file(STRINGS ${dir}/resources.list lines REGEX "^[^#]" ENCODING UTF-8)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/resources.list)
  set(files "")
  set(mode default)
  set(song "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^music-mode +([a-z]+)")
      set(mode ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(title|version|name|author|description|greetings)([ \t]|$)")
      # settings, no file
    elseif(line MATCHES "^([^ ]+) +([^ ]+) +([^\r]+)")
      list(APPEND files ${dir}/${CMAKE_MATCH_3})
      if(CMAKE_MATCH_1 STREQUAL "MUSIC")
        set(song ${dir}/${CMAKE_MATCH_3})
      endif()
    endif()
  endforeach()
  set(${prefix}_FILES ${files} PARENT_SCOPE)
  set(${prefix}_MUSIC_MODE ${mode} PARENT_SCOPE)
  set(${prefix}_SONG ${song} PARENT_SCOPE)
endfunction()

# OUT_CPP, the table of DIR's resources the embedder writes (pictures from a
# .png or .txt converted on the way).
function(embed_assets dir out_cpp)
  read_asset_list(${dir} listed)
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND ${EMBED} ${dir}/resources.list ${out_cpp}
    DEPENDS ${EMBED} ${dir}/resources.list ${listed_FILES}
    COMMENT "Embedding the pictures and the song of ${dir}")
endfunction()
