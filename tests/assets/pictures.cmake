# The committed pictures match their generator: a fresh run writes every
# picture byte for byte as it is in assets/.
add_test(NAME pictures_regenerate_identically
  COMMAND ${CMAKE_COMMAND}
    -DGENERATOR=$<TARGET_FILE:gen_pictures>
    -DOUT=${CMAKE_BINARY_DIR}/regenerated_pictures
    -DASSETS=${CMAKE_SOURCE_DIR}/assets
    -P ${CMAKE_CURRENT_LIST_DIR}/scripts/compare_pictures.cmake)

# The scroller's text, assets/scroller.txt, drawn by the build: the same
# text.bmp, byte for byte, as the generator drew from its own table of lines
# before the text moved into the file (the picture the goldens were made with).
add_test(NAME scroller_text_draws_the_same_picture
  COMMAND sh -c "\"$1\" --picture TEXT \"$2\" \"$3\" && echo \"$4  $3\" | sha256sum -c -" scroller_text
          $<TARGET_FILE:embed> ${CMAKE_SOURCE_DIR}/assets/scroller.txt ${CMAKE_BINARY_DIR}/scroller_text.bmp
          ffd93fbe3893a33a06b1c40ef76b2fe7334f6d14e57aa4b540df693ce8ab8b4a)
