# The static builds: the disc's browser for Linux (disc) and the Windows programs (windows),
# each one file, linked with a static Qt built for it (scripts/buildqt.sh), ICU with its data
# cut down to what the program opens, and libjpeg-turbo. Included by the top-level
# CMakeLists.txt in place of finding the system's shared libraries.
#
# What the system build's own tools make comes in from it (cmake/crossbuilds.cmake):
#   DISCBROWSER_BAKED_DIR       the window's artwork, rasterised (baked-PERCENT.qrc and its pictures)
#   DISCBROWSER_SLOTFONT_TABLE  the list font's advances, for disccheck
#   DISCBROWSER_ICU_DATA        ICU's cut-down data, as a static library of this target
foreach(var DISCBROWSER_BAKED_DIR DISCBROWSER_SLOTFONT_TABLE DISCBROWSER_ICU_DATA)
  if(NOT ${var})
    message(FATAL_ERROR "the ${DISCBROWSER_TARGET} build is made by the system build "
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
  message(FATAL_ERROR "the ${DISCBROWSER_TARGET} build links a static Qt (scripts/buildqt.sh); "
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


# Each function and datum in a section of its own, so that the link keeps only what is used
# and can lay out the start-up code together.
add_compile_options(-ffunction-sections -fdata-sections)

# discbrowser_static_program(TARGET): links TARGET as one file that needs of the system only
# what every desktop of its kind has.
function(discbrowser_static_program target)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc LINKER:--gc-sections)
  if(WIN32)
    # winpthread too; the C runtime is Windows' own msvcrt.dll.
    target_link_options(${target} PRIVATE -static)
  else()
    # No relocations to apply at start: the file's pages are mapped as they lie on the disc.
    target_link_options(${target} PRIVATE -no-pie LINKER:--as-needed)
  endif()
endfunction()

# discbrowser_windows_program(TARGET DESCRIPTION MANIFEST): on Windows, TARGET as a program
# the disc carries: its icon and version resource; with MANIFEST TRUE the manifest that declares
# it aware of each monitor's scaling (the window is drawn for the scale of the screen it is on,
# never blurred by Windows stretching it) and asks for no more rights than its user has; and
# marked to be copied whole into memory before it runs (tools/bundle/runfromswap.py), so that
# it is read from the disc in one sweep and an ejected disc cannot end it.
function(discbrowser_windows_program target description manifest)
  if(NOT WIN32)
    return()
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/bundle/runfromswap.py
            $<TARGET_FILE:${target}>
    VERBATIM)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set(DESCRIPTION "${description}")
  set(NAME "${name}")
  set(ICON "${DISCBROWSER_WINDOWS_ICON}")
  string(REPLACE "." "," VERSION_COMMAS "${PROJECT_VERSION}.0.0")
  set(MANIFEST_LINE "")
  if(manifest)
    set(MANIFEST_LINE "1 24 \"${PROJECT_SOURCE_DIR}/resources/windows/discbrowser.manifest\"")
  endif()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
