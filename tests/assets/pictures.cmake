# The committed pictures match their generator: a fresh run writes every
# picture byte for byte as it is in assets/.
add_test(NAME pictures_regenerate_identically
  COMMAND ${CMAKE_COMMAND}
    -DGENERATOR=$<TARGET_FILE:gen_pictures>
    -DOUT=${CMAKE_BINARY_DIR}/regenerated_pictures
    -DASSETS=${CMAKE_SOURCE_DIR}/assets
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/compare_pictures.cmake)
