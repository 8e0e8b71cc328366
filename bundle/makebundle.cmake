# Assembles the disc-ready bundle around the disc's browser, one file linked with a static Qt.
#
#   cmake -DBROWSER=... -DSTARTER=... -DPACKPROGRAM=... -DWINDOWS_BROWSER=... -DWINDOWS_STRIP=...
#         -DPYTHON=... -DQT_PREFIX=...
#         -DFONTS="/a.ttf;/b.ttf" -DLICENSED="/x.a;/y.a"
#         -DAUTORUN_TEMPLATE=... -DLICENSES_README=... -DSOURCE_DIR=... -DVERSION=...
#         -DSTRIP=... -DOUT=... -P makebundle.cmake
#
# OUT receives what goes onto the disc's root:
#   autorun                    starts the browser from the disc's root
#   discbrowser/discbrowser    the browser for Linux: BROWSER and its FONTS packed behind STARTER
#                              by PACKPROGRAM (starter.cpp says why)
#   discbrowser/discbrowser.exe
#                              the browser for Windows, which the image's autorun.inf names
#   discbrowser/fonts/         the window's fonts, for the Windows browser
#   discbrowser/licenses/      the licences of what the browser is made of: the copyright file
#                              of each Debian package that holds a library in LICENSED or a
#                              font, Qt's (from QT_PREFIX), the texts of the GNU licences they
#                              name, and README.txt (LICENSES_README): how to rebuild the
#                              browser against a changed Qt, as Qt's LGPL asks of a static link
#   discbrowser/source/        the program's source, discbrowser-VERSION.tar.xz
cmake_minimum_required(VERSION 3.25)

foreach(var BROWSER STARTER PACKPROGRAM WINDOWS_BROWSER QT_PREFIX FONTS LICENSED AUTORUN_TEMPLATE LICENSES_README
            SOURCE_DIR VERSION OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "makebundle: ${var} is not set")
  endif()
endforeach()

set(browser_dir "${OUT}/discbrowser")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${browser_dir}/fonts" "${browser_dir}/licenses" "${browser_dir}/source")

# The browser and its starter without their symbol tables: nothing on a disc is debugged. Then
# the browser and its fonts packed behind the starter, as one file.
file(COPY_FILE "${BROWSER}" "${OUT}.browser")
file(COPY_FILE "${STARTER}" "${OUT}.starter")
if(STRIP)
  execute_process(COMMAND "${STRIP}" --strip-all "${OUT}.browser" "${OUT}.starter"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
set(packed_fonts "")
foreach(font IN LISTS FONTS)
  get_filename_component(name "${font}" NAME)
  list(APPEND packed_fonts "fonts/${name}=${font}")
endforeach()
list(SORT packed_fonts)
execute_process(COMMAND "${PACKPROGRAM}" "${OUT}.starter" "${OUT}.browser"
                        "${browser_dir}/discbrowser" ${packed_fonts}
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE "${OUT}.browser" "${OUT}.starter")
file(COPY_FILE "${WINDOWS_BROWSER}" "${browser_dir}/discbrowser.exe")
if(WINDOWS_STRIP)
  execute_process(COMMAND "${WINDOWS_STRIP}" --strip-all "${browser_dir}/discbrowser.exe"
                  COMMAND_ERROR_IS_FATAL ANY)
  # Stripping writes the header anew without the marks that have Windows copy the program whole
  # into memory before it runs: they are set again.
  if(NOT PYTHON)
    find_program(PYTHON python3 REQUIRED)
  endif()
  execute_process(COMMAND "${PYTHON}" "${SOURCE_DIR}/bundle/runfromswap.py"
                          "${browser_dir}/discbrowser.exe"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
foreach(program discbrowser discbrowser.exe)
  file(CHMOD "${browser_dir}/${program}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

foreach(font IN LISTS FONTS)
  get_filename_component(name "${font}" NAME)
  file(COPY_FILE "${font}" "${browser_dir}/fonts/${name}")
endforeach()

# The copyright file of each Debian package the libraries and fonts come from.
set(qt_copyright "${QT_PREFIX}/share/doc/qt6-base/copyright")
if(NOT EXISTS "${qt_copyright}")
  message(FATAL_ERROR "makebundle: ${qt_copyright} is missing: the Qt in ${QT_PREFIX} was not "
                      "built by scripts/buildqt.sh")
endif()
file(COPY_FILE "${qt_copyright}" "${browser_dir}/licenses/qt6-base.txt")
set(licensed "")
foreach(file IN LISTS LICENSED)
  # dpkg knows a merged /usr's files under one of their names, whichever the package ships.
  file(REAL_PATH "${file}" real)
  set(owner "")
  foreach(name IN ITEMS "${file}" "${real}" "/usr${file}" "/usr${real}")
    execute_process(COMMAND dpkg-query -S "${name}" OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                    ERROR_QUIET)
    if(NOT failed)
      break()
    endif()
    set(owner "")
  endforeach()
  # "package:arch: path", or "pkg1, pkg2: path" when packages share it.
  string(REGEX MATCH "^[^:,]+" package "${owner}")
  if(package STREQUAL "")
    message(FATAL_ERROR "makebundle: no Debian package holds ${file}, so its licence is unknown")
  endif()
  if(package IN_LIST licensed)
    continue()
  endif()
  if(NOT EXISTS "/usr/share/doc/${package}/copyright")
    message(FATAL_ERROR "makebundle: /usr/share/doc/${package}/copyright is missing")
  endif()
  file(COPY_FILE "/usr/share/doc/${package}/copyright" "${browser_dir}/licenses/${package}.txt")
  list(APPEND licensed "${package}")
endforeach()
# The copyright files name the GNU licences by their place on a Debian system; the texts go along.
foreach(licence GPL-2 GPL-3 LGPL-2.1 LGPL-3)
  file(COPY_FILE "/usr/share/common-licenses/${licence}" "${browser_dir}/licenses/${licence}.txt")
endforeach()
# What buildqt.sh wrote of the Qt it built: "version=6.4.2+dfsg-10" and so on, a line each.
file(STRINGS "${QT_PREFIX}/BUILD-INFO" qt_build REGEX "^version=")
string(REGEX REPLACE "^version=" "" qt_debian_version "${qt_build}")
string(REGEX REPLACE "^([0-9.]+).*" "Qt \\1" qt_version "${qt_debian_version}")
configure_file("${LICENSES_README}" "${browser_dir}/licenses/README.txt" @ONLY)

# The program's source, as this build has it: the files git tracks, else the whole tree but the
# build folders; the same bytes for the same files (names sorted, times and owners fixed).
set(archive "${browser_dir}/source/discbrowser-${VERSION}.tar.xz")
set(list_file "${OUT}.files")
execute_process(COMMAND git -c core.quotepath=off -C "${SOURCE_DIR}" ls-files
                OUTPUT_FILE "${list_file}" RESULT_VARIABLE no_git ERROR_QUIET)
if(no_git)
  file(GLOB_RECURSE tracked LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
  list(FILTER tracked EXCLUDE REGEX "^(build[^/]*|\\.git)/")
  list(JOIN tracked "\n" lines)
  file(WRITE "${list_file}" "${lines}\n")
endif()
execute_process(
  COMMAND tar -C "${SOURCE_DIR}" --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner
          --transform "s,^,discbrowser-${VERSION}/," -cJf "${archive}" --verbatim-files-from
          -T "${list_file}"
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE "${list_file}")

# What the autorun reads of the browser's file before it starts it: all before the packed
# browser itself.
execute_process(COMMAND "${PACKPROGRAM}" --front "${browser_dir}/discbrowser"
                OUTPUT_VARIABLE FRONT_BYTES OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file("${AUTORUN_TEMPLATE}" "${OUT}/autorun" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
file(SIZE "${browser_dir}/discbrowser" size)
file(SIZE "${browser_dir}/discbrowser.exe" windows_size)
message(STATUS "makebundle: the browser is ${size} bytes for Linux, ${windows_size} for Windows; "
               "licences of ${licensed}")
