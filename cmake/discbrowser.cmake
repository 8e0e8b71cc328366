# What the three builds share: the installed program, which is the top-level project, and the
# disc's Linux browser and the Windows programs, projects of their own (bundle/disc,
# bundle/windows) that the top-level one makes. Each includes this right after project().
#
# Every folder of the source below the top is added to a build as it is: what differs between
# the builds is said by the project that adds it, through discbrowser_program() (each defines
# its own), and by the toolchain (WIN32, CMAKE_CROSSCOMPILING).
cmake_minimum_required(VERSION 3.25)

get_filename_component(DISCBROWSER_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
include(GNUInstallDirs)

add_compile_options(-Wall -Wextra -Wpedantic)
# GCC 12 warns about "'" + std::string as an overlapping memcpy (its bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)
# What every command prints for --version.
add_compile_definitions(DISCBROWSER_VERSION="${PROJECT_VERSION}")
add_compile_definitions(QT_NO_FOREACH QT_NO_URL_CAST_FROM_STRING QT_NO_CAST_FROM_BYTEARRAY)
