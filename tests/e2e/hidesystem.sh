#!/bin/sh
# hidesystem.sh EMPTY_FOLDER COMMAND...: runs COMMAND as on a desktop that never had Qt, ICU or
# libjpeg, nor the window's fonts: their names are gone from the system's library folders and
# the loader's cache no longer lists them; Qt's own folders (plugins, tools) and the fonts'
# folder are covered by an empty one. A library folder is seen through an overlay whose upper
# layer deletes those names. The layers live in a memory file system mounted on EMPTY_FOLDER,
# so nothing is left behind. It mounts, so it runs in a mount namespace of its own:
#
#   unshare --mount --propagation private sh hidesystem.sh EMPTY_FOLDER COMMAND...
set -u
scratch=${1:?usage: hidesystem.sh EMPTY_FOLDER COMMAND...}
shift
mount -t tmpfs hidesystem "$scratch" || exit 1
empty="$scratch/empty"
mkdir "$empty" || exit 1
n=0
seen=""
for d in /usr/lib/*-linux-gnu /lib/*-linux-gnu /usr/lib64 /lib64 /usr/lib /lib; do
    [ -d "$d" ] || continue
    # A merged /usr shows one folder under two names: it is covered once.
    real=$(realpath "$d")
    case " $seen " in *" $real "*) continue ;; esac
    seen="$seen $real"
    # Only the folders that hold such a library (the multiarch one) are overlaid: an overlay of
    # a folder would hide the mounts below it.
    if ls "$real"/libQt6* "$real"/libicu* "$real"/libjpeg.so* >/dev/null 2>&1; then
        n=$((n + 1))
        mkdir "$scratch/upper$n" "$scratch/work$n" || exit 1
        mount -t overlay hidesystem \
            -o "lowerdir=$real,upperdir=$scratch/upper$n,workdir=$scratch/work$n" "$real" || exit 1
        rm -rf "$real"/libQt6* "$real"/libicu* "$real"/libjpeg.so* "$real"/qt6 "$real"/icu || exit 1
    elif [ -d "$real/qt6" ]; then
        mount --bind "$empty" "$real/qt6" || exit 1
    fi
done
# The loader's cache, made again from what is left.
PATH=$PATH:/usr/sbin:/sbin ldconfig -C "$scratch/ld.so.cache" || exit 1
mount --bind "$scratch/ld.so.cache" /etc/ld.so.cache || exit 1
fonts=/usr/share/fonts/truetype/dejavu
if [ -d $fonts ]; then mount --bind "$empty" $fonts || exit 1; fi
exec "$@"
