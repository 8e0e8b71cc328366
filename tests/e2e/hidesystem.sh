#!/bin/sh
# hidesystem.sh [--fonts-only] EMPTY_FOLDER COMMAND...: runs COMMAND as on a desktop that has
# no Qt, ICU or libjpeg and not the window's fonts (with --fonts-only, only not the fonts): the
# system's copies are covered, each library by /dev/null and Qt's plugin folders and the fonts'
# folder by EMPTY_FOLDER. Binds mounts, so it runs in a mount namespace of its own:
#
#   unshare --mount --propagation private sh hidesystem.sh EMPTY_FOLDER COMMAND...
libraries=yes
if [ "${1:-}" = --fonts-only ]; then
    libraries=no
    shift
fi
empty=${1:?usage: hidesystem.sh [--fonts-only] EMPTY_FOLDER COMMAND...}
shift
if [ $libraries = yes ]; then
    for d in /usr/lib /usr/lib64 /usr/lib/*-linux-gnu /lib/*-linux-gnu; do
        for f in "$d"/libQt6*.so.* "$d"/libicu*.so.* "$d"/libjpeg.so.*; do
            if [ -f "$f" ] && [ ! -L "$f" ]; then mount --bind /dev/null "$f" || exit 1; fi
        done
        if [ -d "$d/qt6" ]; then mount --bind "$empty" "$d/qt6" || exit 1; fi
    done
fi
fonts=/usr/share/fonts/truetype/dejavu
if [ -d $fonts ]; then mount --bind "$empty" $fonts || exit 1; fi
exec "$@"
