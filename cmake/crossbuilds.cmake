# The static builds, made from the system build: the same source built again as a build of its
# own (DISCBROWSER_TARGET disc or windows, cmake/staticprogram.cmake), against the Qt that
# scripts/buildqt.sh builds for it once per machine, with what the system build's own tools
# generate (the baked artwork, the list font's advances, ICU's cut-down data).

include(ExternalProject)

# Where the Qt and the libraries are is known when configuring, from the scripts that build them
# and the options they take: a change to those configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/scripts/buildqt.sh
             ${PROJECT_SOURCE_DIR}/scripts/builddeps.sh
             ${PROJECT_SOURCE_DIR}/scripts/qt/configure-options.txt)

# discbrowser_static_build(NAME QT_TARGET [PREFIXES folder...] [CMAKE_ARGS arg...]
#                          [DEPENDS target...])
# Defines the targets NAME-qt (the Qt for QT_TARGET, built when missing, with its progress) and
# NAME-build (the build in build/NAME, run every time; its own dependencies decide what is
# out of date), which finds that Qt and the libraries in PREFIXES. Sets DISCBROWSER_<NAME>_QT
# to that Qt's folder, DISCBROWSER_<NAME>_BINARY_DIR to the build's folder and
# DISCBROWSER_<NAME>_PROGRAM_DIR to where its programs come out.
function(discbrowser_static_build name qt_target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PREFIXES;CMAKE_ARGS;DEPENDS")
  string(TOUPPER ${name} upper)
  set(buildqt ${PROJECT_SOURCE_DIR}/scripts/buildqt.sh)
  execute_process(COMMAND sh ${buildqt} --where ${qt_target}
                  OUTPUT_VARIABLE qt_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/buildqt.sh cannot say where the Qt for ${qt_target} goes")
  endif()
  add_custom_target(${name}-qt
    COMMAND sh ${buildqt} ${qt_target}
    COMMENT "The Qt for ${qt_target}, built once per machine into ${qt_prefix}"
    USES_TERMINAL
    VERBATIM)

  set(binary_dir ${CMAKE_BINARY_DIR}/${name})
  list(JOIN arg_PREFIXES "|" prefixes)
  # A build keeps the Qt, ICU and libjpeg-turbo it found first in its cache, so when any of them
  # is now another (new options make a new folder), its cache goes and it finds them again;
  # otherwise it would go on linking the old ones.
  set(stamp_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-build/stamp)
  set(found_in "${qt_prefix}|${prefixes}")
  set(found_in_file ${binary_dir}/discbrowser-prefixes.txt)
  if(EXISTS ${found_in_file})
    file(READ ${found_in_file} found_before)
    if(NOT found_before STREQUAL found_in)
      message(STATUS "The ${name} build finds its libraries anew: they have moved")
      # Its cache and the mark of its configuration both go, so that it is configured again
      # with its arguments, not merely regenerated from nothing.
      file(REMOVE ${binary_dir}/CMakeCache.txt ${stamp_dir}/${name}-build-configure)
    endif()
  endif()
  file(WRITE ${found_in_file} "${found_in}")
  ExternalProject_Add(${name}-build
    LIST_SEPARATOR |
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${binary_dir}
    PREFIX ${CMAKE_CURRENT_BINARY_DIR}/${name}-build
    STAMP_DIR ${stamp_dir}
    CMAKE_ARGS
      -DDISCBROWSER_TARGET=${name}
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_PREFIX_PATH=${qt_prefix}|${prefixes}
      -DDISCBROWSER_BAKED_DIR=${DISCBROWSER_BAKED_DIR}
      -DDISCBROWSER_SLOTFONT_TABLE=${DISCBROWSER_SLOTFONT_TABLE}
      -DDISCBROWSER_DEMO=OFF
      ${arg_CMAKE_ARGS}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    EXCLUDE_FROM_ALL ON
    DEPENDS ${name}-qt baked-artwork slotfont-table ${arg_DEPENDS})
  set(DISCBROWSER_${upper}_QT ${qt_prefix} PARENT_SCOPE)
  set(DISCBROWSER_${upper}_BINARY_DIR ${binary_dir} PARENT_SCOPE)
  set(DISCBROWSER_${upper}_PROGRAM_DIR ${binary_dir}/bin PARENT_SCOPE)
endfunction()
