# The progressive picture of 694 scans (tests/support/makescanbomb.cpp), made once by the build
# for the decoder's tests and bench/stalls.sh: DISCBROWSER_SCAN_BOMB is its path, and the target
# scan-bomb makes it. Included by both; the second inclusion only sets the path. Making it takes
# libjpeg as long as decoding it does, twice over (every scan is a pass over the whole picture,
# and a second one for its Huffman tables): tens of seconds, once.
set(DISCBROWSER_SCAN_BOMB ${CMAKE_BINARY_DIR}/test-pictures/progressive-694-scans.jpg)
if(TARGET scan-bomb)
  return()
endif()
add_executable(makescanbomb ${DISCBROWSER_SOURCE_DIR}/tests/support/makescanbomb.cpp)
target_link_libraries(makescanbomb PRIVATE jpegwriter)
# Run by the build, under the build's emulator where there is one (Wine for Windows).
discbrowser_program(makescanbomb)
set_target_properties(makescanbomb PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_custom_command(
  OUTPUT ${DISCBROWSER_SCAN_BOMB}
  COMMAND makescanbomb ${DISCBROWSER_SCAN_BOMB}
  DEPENDS makescanbomb
  COMMENT "Encoding the progressive picture of 694 scans"
  VERBATIM)
add_custom_target(scan-bomb ALL DEPENDS ${DISCBROWSER_SCAN_BOMB})
