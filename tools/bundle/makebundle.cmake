# Assembles the disc-ready bundle: the browser with every shared library and Qt plugin it needs
# that a desktop cannot be counted on to have, in one folder that runs from wherever it lies.
#
#   cmake -DBROWSER=... -DSYSTEM_QT_BROWSER=...
#         -DPLUGINS="platforms=/x/libqxcb.so;platforminputcontexts=/y/libc.so"
#         -DFONTS="/a.ttf;/b.ttf" -DICU_DATA=... -DQT_CONF=... -DAUTORUN_TEMPLATE=...
#         -DVERSION=... -DQT_VERSION=... [-DLIBRARY_ARCHITECTURE=x86_64-linux-gnu]
#         -DSTRIP=... -DOUT=... -P makebundle.cmake
#
# ICU_DATA is the cut-down libicudata (trimicudata.cmake), carried in place of the system's.
#
# OUT receives what goes onto the disc's root:
#   autorun                       starts the browser from the disc's root
#   discbrowser/discbrowser       the browser, run path $ORIGIN/lib:$ORIGIN/icu:$ORIGIN/qt
#   discbrowser/qt.conf           sends Qt to the plugins beside it
#   discbrowser/system-qt/discbrowser
#                                 the browser for a system's own Qt, run path $ORIGIN/../lib
#   discbrowser/lib/              the libraries the browser needs on any Qt (libjpeg-turbo)
#   discbrowser/icu/              ICU, for a system without one of its own
#   discbrowser/qt/               Qt and the libraries it needs, for a desktop without Qt;
#                                 each library under the name the loader asks for
#   discbrowser/plugins/TYPE/     the Qt plugins
#   discbrowser/fonts/            the window's fonts
#   discbrowser/licenses/         the copyright file of every Debian package copied from
cmake_minimum_required(VERSION 3.25)

foreach(var BROWSER SYSTEM_QT_BROWSER PLUGINS FONTS ICU_DATA QT_CONF AUTORUN_TEMPLATE VERSION
            QT_VERSION OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "makebundle: ${var} is not set")
  endif()
endforeach()

# What is left out: the base that every desktop able to show this window already has, because
# its own X programs and fonts need it, and which the desktop's own drivers expect to be the
# system's copy:
#   - the C library and the loader (libc, libm, libdl, libpthread, librt, ld-linux), and the
#     C++ runtime (libstdc++, libgcc_s): a desktop whose C library is new enough for this
#     browser has a C++ runtime at least as new, and its GL and input drivers may need
#     that newer one;
#   - the X11, xcb, xkbcommon, GL, EGL and DRM client libraries, which must match the
#     desktop's X server and graphics drivers;
#   - fontconfig and FreeType, which must read the desktop's own font configuration and caches.
# The libraries these need are the system's too (libXau, libexpat, libpng, zlib, ...): they are
# found as the dependencies of the base libraries themselves, not listed by hand. Everything
# else is carried, Qt, ICU and libjpeg-turbo first of all.
set(base_names
  "^ld-linux.*\\.so" "^libc\\.so" "^libm\\.so" "^libdl\\.so" "^libpthread\\.so" "^librt\\.so"
  "^libresolv\\.so" "^libutil\\.so" "^libstdc\\+\\+\\.so" "^libgcc_s\\.so"
  "^libX[A-Za-z0-9_-]*\\.so" "^libxcb[A-Za-z0-9_-]*\\.so" "^libxkbcommon[A-Za-z0-9_-]*\\.so"
  "^libGL[A-Za-z0-9_-]*\\.so" "^libEGL\\.so" "^libOpenGL\\.so" "^libdrm[A-Za-z0-9_-]*\\.so"
  "^libgbm\\.so" "^libSM\\.so" "^libICE\\.so"
  "^libfontconfig\\.so" "^libfreetype\\.so")

function(is_base path result)
  get_filename_component(name "${path}" NAME)
  foreach(re IN LISTS base_names)
    if(name MATCHES "${re}")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

set(browser_dir "${OUT}/discbrowser")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${browser_dir}/lib" "${browser_dir}/icu" "${browser_dir}/qt"
     "${browser_dir}/system-qt"
     "${browser_dir}/fonts" "${browser_dir}/licenses")

# The browser itself, twice, without its symbol table: nothing on a disc is debugged.
foreach(pair "${BROWSER}|discbrowser" "${SYSTEM_QT_BROWSER}|system-qt/discbrowser")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(COPY_FILE "${from}" "${browser_dir}/${to}")
  if(STRIP)
    execute_process(COMMAND "${STRIP}" --strip-all "${browser_dir}/${to}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(CHMOD "${browser_dir}/${to}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

set(modules "")
foreach(plugin IN LISTS PLUGINS)
  string(REGEX MATCH "^([^=]+)=(.+)$" matched "${plugin}")
  if(NOT matched)
    message(FATAL_ERROR "makebundle: a plugin is given as TYPE=PATH, not as '${plugin}'")
  endif()
  set(type "${CMAKE_MATCH_1}")
  set(file "${CMAKE_MATCH_2}")
  get_filename_component(name "${file}" NAME)
  file(MAKE_DIRECTORY "${browser_dir}/plugins/${type}")
  file(COPY_FILE "${file}" "${browser_dir}/plugins/${type}/${name}")
  list(APPEND modules "${file}")
endforeach()
file(COPY_FILE "${QT_CONF}" "${browser_dir}/qt.conf")
foreach(font IN LISTS FONTS)
  get_filename_component(name "${font}" NAME)
  file(COPY_FILE "${font}" "${browser_dir}/fonts/${name}")
endforeach()

# Every library the browser and its plugins load, whole and flat.
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "linux+elf")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
if(NOT CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND)
  find_program(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND objdump REQUIRED)
endif()
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${BROWSER}"
  MODULES ${modules}
  RESOLVED_DEPENDENCIES_VAR needed
  UNRESOLVED_DEPENDENCIES_VAR unresolved)
if(unresolved)
  message(FATAL_ERROR "makebundle: libraries not found on this machine: ${unresolved}")
endif()

# names_with_needs(OUT LIBRARY...): the file names of the libraries and of all they load.
function(names_with_needs out)
  set(names "")
  if(ARGN)
    file(GET_RUNTIME_DEPENDENCIES LIBRARIES ${ARGN} RESOLVED_DEPENDENCIES_VAR needs)
    foreach(lib IN LISTS ARGN needs)
      get_filename_component(name "${lib}" NAME)
      list(APPEND names "${name}")
    endforeach()
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

set(base_roots "")
foreach(lib IN LISTS needed)
  is_base("${lib}" base)
  if(base)
    list(APPEND base_roots "${lib}")
  endif()
endforeach()
names_with_needs(base_names_found ${base_roots})

# What the browser needs on any Qt, in lib/: the libraries it links itself that are no part of
# Qt or ICU (libjpeg-turbo), with what those need in turn. ICU goes to icu/, the rest to qt/.
execute_process(COMMAND "${CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND}" -p "${BROWSER}"
                OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "NEEDED[ \t]+[^ \t\n]+" needed_entries "${dynamic}")
list(TRANSFORM needed_entries REPLACE "^NEEDED[ \t]+" "")
# For the autorun: the Qt libraries the browser links, and the Qt it was built with.
set(QT_LIBRARIES "${needed_entries}")
list(FILTER QT_LIBRARIES INCLUDE REGEX "^libQt6")
list(JOIN QT_LIBRARIES " " QT_LIBRARIES)
string(REGEX MATCH "^[0-9]+\\.[0-9]+" QT_MINOR_VERSION "${QT_VERSION}")
if(NOT LIBRARY_ARCHITECTURE)
  set(LIBRARY_ARCHITECTURE "")
endif()
set(own_roots "")
foreach(lib IN LISTS needed)
  get_filename_component(name "${lib}" NAME)
  if(name IN_LIST needed_entries AND NOT name MATCHES "^libQt6"
     AND NOT name IN_LIST base_names_found)
    list(APPEND own_roots "${lib}")
  endif()
endforeach()
names_with_needs(own_names ${own_roots})

get_filename_component(icu_data_name "${ICU_DATA}" NAME)
set(copied_from "${BROWSER}" ${modules} ${FONTS})
set(carried "")
foreach(lib IN LISTS needed)
  # Under the name the loader asks for, which is the name it was found by: the file behind it.
  get_filename_component(name "${lib}" NAME)
  if(name IN_LIST base_names_found)
    continue()
  endif()
  file(REAL_PATH "${lib}" real)
  if(name STREQUAL icu_data_name)
    set(real "${ICU_DATA}")
  endif()
  if(name MATCHES "^libicu")
    set(folder icu)
  elseif(name IN_LIST own_names)
    set(folder lib)
  else()
    set(folder qt)
  endif()
  file(COPY_FILE "${real}" "${browser_dir}/${folder}/${name}")
  list(APPEND carried "${name}")
  list(APPEND copied_from "${lib}")
endforeach()
if(NOT icu_data_name IN_LIST carried)
  message(FATAL_ERROR "makebundle: the browser does not load ${icu_data_name}, which ICU_DATA "
                      "replaces: the system's ICU is not the one the data was cut from")
endif()
list(SORT carried)
list(JOIN carried " " carried_text)
message(STATUS "makebundle: carried ${carried_text}")
set(carried_own "")
foreach(name IN LISTS carried)
  if(name IN_LIST own_names AND NOT name MATCHES "^libicu")
    list(APPEND carried_own "${name}")
  endif()
endforeach()
list(JOIN carried_own " " own_text)
message(STATUS "makebundle: needed on any Qt: ${own_text}")

# The copyright file of each Debian package the copies come from, as their licences ask of
# whoever hands the copies on. Elsewhere there is no package database to ask.
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
  set(queried "")
  foreach(file IN LISTS copied_from)
    # dpkg knows a merged /usr's files under either name, whichever the package ships.
    list(APPEND queried "${file}")
    if(file MATCHES "^/lib")
      list(APPEND queried "/usr${file}")
    endif()
  endforeach()
  execute_process(COMMAND "${DPKG_QUERY}" -S ${queried}
                  OUTPUT_VARIABLE owners ERROR_QUIET)
  string(REGEX MATCHALL "(^|\n)[^:\n]+" packages "${owners}")
  set(licensed "")
  foreach(package IN LISTS packages)
    string(STRIP "${package}" package)
    if(package STREQUAL "" OR package IN_LIST licensed)
      continue()
    endif()
    if(EXISTS "/usr/share/doc/${package}/copyright")
      file(COPY_FILE "/usr/share/doc/${package}/copyright"
           "${browser_dir}/licenses/${package}.txt")
      list(APPEND licensed "${package}")
    endif()
  endforeach()
endif()

# The autorun carries the list of the bundle's files under their own names, for a disc whose
# names a system shows in other letter case.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${browser_dir}" "${browser_dir}/*")
list(SORT files)
list(JOIN files "\n" BUNDLE_FILES)
configure_file("${AUTORUN_TEMPLATE}" "${OUT}/autorun" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
