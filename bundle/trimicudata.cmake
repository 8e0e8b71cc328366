# Makes the disc's libicudata: the system's ICU data library cut down to the items of LIST,
# with ICU's own tools, under the name and entry point the system's libicuuc looks for: as a
# static library, which the disc's browser links, and as a shared one, for the tests that load
# it in place of the system's.
#
#   cmake -DDATA_LIBRARY=/usr/lib/x86_64-linux-gnu/libicudata.so.72.1 -DICU_VERSION=72.1
#         -DBIG_ENDIAN=OFF -DLIST=icudata.txt -DICUPKG=... -DGENCCODE=...
#         -DCXX=... -DAR=... -DOBJCOPY=... -DOUT=... -P trimicudata.cmake
#
# OUT receives libicudata.a, libicudata.so.MAJOR (the file itself, under the name the loader
# asks for), icudtNNl_dat_mingw.S (the same for the Windows build to assemble),
# collation-locales.txt and converters.txt (what it holds, one a line, for the tests).
#
# Debian ships ICU's data only inside that library, as one common data package in its
# .rodata section, which is where ICU's own pkgdata put it: objcopy takes it out as the .dat
# file that icupkg reads.
cmake_minimum_required(VERSION 3.25)

foreach(var DATA_LIBRARY ICU_VERSION LIST ICUPKG GENCCODE CXX AR OBJCOPY OUT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "trimicudata: ${var} is not set")
  endif()
endforeach()

string(REGEX MATCH "^[0-9]+" major "${ICU_VERSION}")
# ICU names its package after the version and the data's byte order: icudt72l.
if(BIG_ENDIAN)
  set(package "icudt${major}b")
else()
  set(package "icudt${major}l")
endif()

set(work "${OUT}.work")
file(REMOVE_RECURSE "${work}" "${OUT}")
file(MAKE_DIRECTORY "${work}/items" "${work}/tmp" "${work}/lib" "${work}/static" "${OUT}")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${work}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "trimicudata: ${command} failed (${status}):\n${out}")
  endif()
endfunction()

run("${OBJCOPY}" -O binary --only-section=.rodata "${DATA_LIBRARY}" "${package}.dat")
# A pattern that matches nothing is an error to icupkg, so a list that has gone stale with a
# new ICU stops the build here.
run("${ICUPKG}" -x "${LIST}" -d items "${package}.dat")

file(GLOB_RECURSE items LIST_DIRECTORIES false RELATIVE "${work}/items" "${work}/items/*")
list(SORT items)
list(JOIN items "\n" item_lines)
file(WRITE "${work}/items.txt" "${item_lines}\n")
# icupkg checks that every resource the items name (a parent locale, an alias) is among them.
file(REMOVE "${package}.dat")
run("${ICUPKG}" -a items.txt -s items new "${package}.dat")

# The package as the one symbol (icudtNN_dat) of an object: in a static library for the disc's
# browser, and in a shared one, under the system library's name, for the tests.
run("${GENCCODE}" -q -e "icudt${major}" -a gcc -d . "${package}.dat")
run("${CXX}" -c -o "${package}_dat.o" "${package}_dat.S")
run("${AR}" rcs "${OUT}/libicudata.a" "${package}_dat.o")
set(library "libicudata.so.${major}")
run("${CXX}" -shared -nostdlib "-Wl,-soname,${library}" -o "${OUT}/${library}" "${package}_dat.o")
file(CHMOD "${OUT}/${library}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# For the Windows programs, as MinGW-w64's assembler takes it: the Windows build assembles it.
run("${GENCCODE}" -q -e "icudt${major}" -a gcc-mingw64 --skip-dll-export -f "${package}_dat_mingw"
    -d "${OUT}" "${package}.dat")

set(locales "")
set(converters "")
foreach(item IN LISTS items)
  if(item MATCHES "^coll/(.+)\\.res$" AND NOT item STREQUAL "coll/res_index.res")
    list(APPEND locales "${CMAKE_MATCH_1}")
  elseif(item MATCHES "^(.+)\\.cnv$")
    list(APPEND converters "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(JOIN locales "\n" locale_lines)
list(JOIN converters "\n" converter_lines)
file(WRITE "${OUT}/collation-locales.txt" "${locale_lines}\n")
file(WRITE "${OUT}/converters.txt" "${converter_lines}\n")
file(REMOVE_RECURSE "${work}")
list(LENGTH items count)
file(SIZE "${OUT}/${library}" size)
message(STATUS "trimicudata: ${count} items of ICU's data, ${size} bytes")
