# What the two static builds share, the disc's browser for Linux (disc/) and the Windows
# programs (windows/): each program one file, linked with a static Qt built for it
# (scripts/buildqt.sh), ICU with its data cut down to what the program opens, and
# libjpeg-turbo. Included by both projects in place of finding the system's shared libraries.
#
# What the installed build's own tools make comes in from it (bundle/CMakeLists.txt):
#   DISCBROWSER_BAKED_DIR       the window's artwork, rasterised (baked-PERCENT.qrc and its pictures)
#   DISCBROWSER_SLOTFONT_TABLE  the list font's advances, for disccheck
#   DISCBROWSER_ICU_DATA        ICU's cut-down data, as a static library of this target
foreach(var DISCBROWSER_BAKED_DIR DISCBROWSER_SLOTFONT_TABLE DISCBROWSER_ICU_DATA)
  if(NOT ${var})
    message(FATAL_ERROR "the ${PROJECT_NAME} build is made by the installed build "
                        "(cmake --build build --target disc-bundle or windows), which sets ${var}")
  endif()
endforeach()

if(CMAKE_CROSSCOMPILING)
  # The libraries built for the target (CMAKE_PREFIX_PATH) lie outside the toolchain's own
  # folder, the one root the toolchain file lets the search look in.
  list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
endif()

if(NOT WIN32)
  find_package(Fontconfig REQUIRED)
  # The xcb utility libraries Qt's X11 platform uses, and Xlib's bridge to xcb, are packages of
  # their own, which a desktop without Qt may lack; they are small, so they are linked in.
  # libxcb itself, its extensions, Xlib, xkbcommon, fontconfig and FreeType stay the desktop's.
  # Set before Qt is found: Qt's find modules take these cache entries as found.
  foreach(pair ICCCM:xcb-icccm IMAGE:xcb-image KEYSYMS:xcb-keysyms RENDERUTIL:xcb-render-util
               UTIL:xcb-util)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 component)
    list(GET pair 1 library)
    find_library(XCB_${component}_LIBRARY NAMES lib${library}.a REQUIRED)
  endforeach()
  find_library(X11_XCB_LIBRARY NAMES libX11-xcb.a REQUIRED)
endif()

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets)
if(TARGET XCB::IMAGE)
  # libxcb-image, linked in, needs libxcb-util, which a shared libxcb-image would name itself.
  set_property(TARGET XCB::IMAGE APPEND PROPERTY INTERFACE_LINK_LIBRARIES ${XCB_UTIL_LIBRARY})
endif()
get_target_property(qt_core_type Qt6::Core TYPE)
if(NOT qt_core_type STREQUAL "STATIC_LIBRARY")
  message(FATAL_ERROR "the ${PROJECT_NAME} build links a static Qt (scripts/buildqt.sh); "
                      "${Qt6_DIR} is a shared one")
endif()

# ICU and libjpeg-turbo as static libraries, those of scripts/builddeps.sh found first through
# CMAKE_PREFIX_PATH, else Debian's own.
set(saved_suffixes ${CMAKE_FIND_LIBRARY_SUFFIXES})
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
if(WIN32)
  # ICU's static libraries for Windows carry an "s": libsicuuc.a, libsicuin.a.
  find_library(ICU_UC_LIBRARY_RELEASE NAMES sicuuc REQUIRED)
  find_library(ICU_I18N_LIBRARY_RELEASE NAMES sicuin REQUIRED)
  find_path(ICU_INCLUDE_DIR unicode/ucol.h REQUIRED)
endif()
find_package(ICU 70 REQUIRED COMPONENTS uc i18n)
find_package(JPEG REQUIRED)
set(CMAKE_FIND_LIBRARY_SUFFIXES ${saved_suffixes})
if(WIN32)
  # ICU's headers declare its functions as imported from DLLs unless told otherwise.
  set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION)
endif()
# Whatever links ICU's common library gets the cut-down data in place of ICU's own (the data
# library's one symbol, icudtNN_dat), and what a static ICU needs of the system.
if(DISCBROWSER_ICU_DATA MATCHES "\\.S$")
  # As assembly for the target, from the build machine's ICU tools.
  enable_language(ASM)
  add_library(icudata STATIC ${DISCBROWSER_ICU_DATA})
else()
  add_library(icudata STATIC IMPORTED)
  set_target_properties(icudata PROPERTIES IMPORTED_LOCATION ${DISCBROWSER_ICU_DATA})
endif()
set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_LINK_LIBRARIES icudata ${CMAKE_DL_LIBS})


# Each function and datum in a section of its own, so that the link keeps only what is used.
add_compile_options(-ffunction-sections -fdata-sections)

# discbrowser_program(TARGET [WINDOW] [DESCRIPTION TEXT] [MANIFEST]): TARGET as one file that
# needs of the system only what every desktop of its kind has. With WINDOW, the Qt platform and
# style it draws its windows with are linked in: Windows' own, or X11's (with compose keys; no
# image plugin: the previews are libjpeg-turbo's, the rest is PNG, which Qt reads itself). On
# Windows, with DESCRIPTION, it is a program the disc carries: its icon and version resource,
# with MANIFEST the manifest that declares it aware of each monitor's scaling (the window is
# drawn for the scale of the screen it is on, never blurred by Windows stretching it) and asks
# for no more rights than its user has; and marked to be copied whole into memory before it runs
# (bundle/runfromswap.py), so that it is read from the disc in one sweep and an ejected disc
# cannot end it.
function(discbrowser_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOW;MANIFEST" "DESCRIPTION" "")
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections)
  if(WIN32)
    # winpthread too; the C runtime is Windows' own msvcrt.dll.
    target_link_options(${target} PRIVATE -static)
  else()
    # No relocations to apply at start: the file's pages are mapped as they lie.
    target_link_options(${target} PRIVATE -no-pie LINKER:--as-needed)
  endif()
  if(arg_WINDOW)
    if(WIN32)
      qt_import_plugins(${target}
        INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin
        EXCLUDE_BY_TYPE imageformats)
      # A window program: no console comes up beside it.
      set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    else()
      qt_import_plugins(${target}
        INCLUDE Qt6::QXcbIntegrationPlugin Qt6::QComposePlatformInputContextPlugin
        EXCLUDE_BY_TYPE imageformats platformthemes)
    endif()
  endif()
  if(NOT WIN32 OR NOT arg_DESCRIPTION)
    return()
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(DESCRIPTION "${arg_DESCRIPTION}")
  set(NAME "${name}")
  set(ICON "${DISCBROWSER_WINDOWS_ICON}")
  string(REPLACE "." "," VERSION_COMMAS "${PROJECT_VERSION}.0.0")
  set(MANIFEST_LINE "")
  if(arg_MANIFEST)
    set(MANIFEST_LINE "1 24 \"${DISCBROWSER_SOURCE_DIR}/resources/windows/discbrowser.manifest\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${DISCBROWSER_SOURCE_DIR}/resources/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${DISCBROWSER_SOURCE_DIR}/bundle/runfromswap.py
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()

# discbrowser_minimal_window(): the yardstick of the browser's start, an empty window on the same
# Qt, linked the same way, in bench/ (bench/warmstart.sh, bench/winstart.sh).
function(discbrowser_minimal_window)
  qt_add_executable(minimalwindow ${DISCBROWSER_SOURCE_DIR}/bench/minimalwindow.cpp)
  target_link_libraries(minimalwindow PRIVATE Qt6::Widgets)
  discbrowser_program(minimalwindow WINDOW)
  set_target_properties(minimalwindow PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
