# Cross-building for 64-bit Windows with Debian's MinGW-w64, its POSIX-threads variant (Qt 6
# needs std::thread and friends, which the win32 variant lacks). Used by scripts/buildqt.sh,
# scripts/builddeps.sh and the windows build (cmake/crossbuilds.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")
# The target's libraries come from MinGW-w64's own folder and from CMAKE_PREFIX_PATH (the
# static Qt, ICU and libjpeg-turbo built for Windows), never from this Linux system; the
# programs that run during the build (Qt's moc and rcc) are this system's.
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
