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

# OUT_VAR = what scripts/assets-info says of DIR (title, version or name),
# or FALLBACK when it refuses the list: the mistake is the maker's, and the
# check before the build (scripts/check-assets) and the embedder name it in
# the maker's words, with the folder's other mistakes.
function(assets_info out_var dir what fallback)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/assets-info ${dir} ${what}
                  OUTPUT_VARIABLE value ERROR_VARIABLE errors RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    set(value "${fallback}")
  endif()
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()
assets_info(ASSETS_TITLE ${ASSETS_FOLDER} title "Brontavel / Quorimanth")
assets_info(ASSETS_VERSION ${ASSETS_FOLDER} version ${PROJECT_VERSION})
assets_info(ASSETS_NAME ${ASSETS_FOLDER} name intro)

# The build configures again whenever the folder's list changes: its title,
# version and name are read at configure time.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ASSETS_FOLDER}/resources.list)

# The platform whose intro carries the song (the largest song differs).
set(ASSETS_PLATFORM ${INTRO_SYSTEM})
# The embedder's options for DIR's list: what the list leaves out comes from
# assets/, the platform bounds the song, and a depfile names every file read
# (so the build embeds again when one changes).
function(embed_options out_var depfile)
  set(${out_var} --defaults ${CMAKE_SOURCE_DIR}/assets/resources.list --platform ${ASSETS_PLATFORM}
      --depfile ${depfile} PARENT_SCOPE)
endfunction()

# OUT_CPP, the table of DIR's resources the embedder writes (pictures from a
# .png or .txt converted on the way, what the list leaves out from assets/);
# further arguments are files the build makes that the list names.
function(embed_assets dir out_cpp)
  embed_options(options ${out_cpp}.d)
  add_custom_command(
    OUTPUT ${out_cpp}
    COMMAND ${EMBED} ${options} ${dir}/resources.list ${out_cpp}
    DEPENDS ${EMBED} ${dir}/resources.list ${CMAKE_SOURCE_DIR}/assets/resources.list ${ARGN}
    DEPFILE ${out_cpp}.d
    COMMENT "Embedding the pictures and the song of ${dir}"
    VERBATIM)
endfunction()
