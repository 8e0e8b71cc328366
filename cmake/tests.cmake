# The test programs, as every build of this source declares them (tests/ for the installed build,
# bundle/windows for the Windows one): GoogleTest, and discbrowser_test() with its helpers.
if(CMAKE_CROSSCOMPILING)
  # GoogleTest built for the target from Debian's own source of it (googletest), which names its
  # targets as the system's package does (GTest::gtest_main).
  set(INSTALL_GTEST OFF)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Test programs stay out of build/bin, which holds what a user runs.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# discbrowser_test_path(VAR PATH): VAR is the folder or file PATH of this machine as the test
# programs name it. The Windows tests run under Wine, whose drive Z: is this machine's root
# (what winepath -w gives, here with "/", Windows' other separator), so that a test opens the
# same files whatever drive it started on.
function(discbrowser_test_path var path)
  if(WIN32 AND CMAKE_HOST_UNIX)
    set(path "Z:${path}")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()

# discbrowser_test(NAME SOURCES file... LIBRARIES target... [GTEST] [TEST_DATA]
#                  [ENVIRONMENT VAR=value...] [NEEDS program...])
# One test program. A GoogleTest program's cases are found and run one by one (whole under
# Wine), a QtTest program runs whole. TEST_DATA tells it where tests/data is; NEEDS names the programs it runs,
# built first and handed over as UPPER-CASE macros holding their paths.
function(discbrowser_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST;TEST_DATA" "" "SOURCES;LIBRARIES;ENVIRONMENT;NEEDS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  # One file where the programs are (Wine has no MinGW runtime DLLs to lend the Windows ones).
  discbrowser_program(${name})
  if(arg_TEST_DATA)
    discbrowser_test_path(data ${DISCBROWSER_SOURCE_DIR}/tests/data)
    target_compile_definitions(${name} PRIVATE TEST_DATA_DIR="${data}")
  endif()
  foreach(program IN LISTS arg_NEEDS)
    string(TOUPPER ${program} macro)
    discbrowser_test_path(file "$<TARGET_FILE:${program}>")
    target_compile_definitions(${name} PRIVATE ${macro}="${file}")
    add_dependencies(${name} ${program})
  endforeach()
  if(arg_GTEST AND NOT (WIN32 AND CMAKE_HOST_UNIX))
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    if(arg_ENVIRONMENT)
      gtest_discover_tests(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    else()
      gtest_discover_tests(${name})
    endif()
  else()
    # Under Wine each start of a program costs a second or more: there a GoogleTest program
    # runs whole, and its output names the case that failed.
    if(arg_GTEST)
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    if(arg_ENVIRONMENT)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
  endif()
endfunction()

