#!/bin/sh
# scripts/buildqt.sh [--where] linux|windows
#
# Builds the static Qt that the disc's browser links (linux) or the Windows browser links
# (windows, cross-built with MinGW-w64), from Debian's own source of the Qt this system has,
# configured with the options scripts/qt/configure-options.txt gives that target. Prints the
# folder it is installed in, the one to give CMake as CMAKE_PREFIX_PATH, as its last line.
# With --where it prints that folder at once, built or not, and builds nothing.
#
# The build lives in a cache outside the checkout: $DISCBROWSER_CACHE, else discbrowser/ under
# $XDG_CACHE_HOME or ~/.cache, in a folder named by the source version, the target and a hash
# of the options. A complete build there (the mark it writes last) is taken as it is; any other
# folder of that name is built on, where ninja takes up what an interrupted build left, or
# started clean when its configuration never finished. Two builds of the same Qt wait for each
# other rather than writing the same folder.
set -eu

where_only=""
if [ "${1:-}" = --where ]; then
    where_only=yes
    shift
fi
target=${1:-}
case $target in
linux | windows) ;;
*)
    echo "usage: $0 [--where] linux|windows" >&2
    exit 2
    ;;
esac

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/cache.sh"

# The source: Debian's own, of the version installed here, so that the disc's browser and the
# installed one are built against the same Qt.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) || {
    echo "buildqt: qt6-base-dev is not installed (scripts/bootstrap.sh installs it)" >&2
    exit 1
}
upstream=${version%-*}
upstream=${upstream#*:}

# The options for this target, in the file's order; comments and the targets column dropped.
options=$(awk -v t="$target" '
    /^[[:space:]]*(#|$)/ { next }
    $1 == t || $1 == "both" { line = $0; sub(/[[:space:]]*#.*/, "", line); n = split(line, f, /[[:space:]]+/)
        for (i = 2; i <= n; i++) if (f[i] != "") printf "%s ", f[i] }' "$here/qt/configure-options.txt")
if [ "$target" = windows ]; then
    # Cross-built with Debian's MinGW-w64, with Debian's own Qt tools (moc, rcc, uic) as the
    # tools of the build machine: no native Qt needs to be built for them.
    toolchain="$here/../cmake/mingw-w64-x86_64.cmake"
    hostcmake=$(dirname "$(dpkg -L qt6-base-dev | grep '/cmake/Qt6/Qt6Config.cmake$' | head -n 1)")
    hostcmake=$(dirname "$hostcmake")
    options="$options-xplatform win32-g++ -qt-host-path /usr -- -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(realpath "$toolchain") -DQT_HOST_PATH_CMAKE_DIR=$hostcmake"
    # The toolchain file by what it says, not by where this checkout keeps it.
    made_with="compiler=$(x86_64-w64-mingw32-g++-posix -dumpversion 2>/dev/null || echo none) toolchain=$(sha256sum <"$toolchain" | cut -c1-12)"
else
    options="$options-- -G Ninja"
    made_with="compiler=$(c++ -dumpversion 2>/dev/null || echo none)"
fi
# The compiler is part of what the build is made of.
key=$(printf '%s %s' "$(printf '%s' "$options" | sed 's/-DCMAKE_TOOLCHAIN_FILE=[^ ]*//')" "$made_with" |
    sha256sum | cut -c1-12)
name="qt-$upstream-$target-$key"
enter_cache "$name" buildqt "$where_only"

source_dir=$(fetch_source qt6-base "$version")

echo "buildqt: building Qt $upstream for $target in $work (options: $options)" >&2
start=$(date +%s)
mkdir -p "$work"
# A configuration that did not finish, or one of other options, is never built on.
if [ ! -f "$work/build.ninja" ] || [ "$(cat "$work/options" 2>/dev/null)" != "$options" ]; then
    rm -rf "$work"
    mkdir -p "$work"
    printf '%s' "$options" >"$work/options"
    # The prefix is written into the library (Qt looks for its logging rules and plugins
    # there): one that no system has, so that nothing of the build machine or of another Qt is
    # found through it. The files themselves are installed into the cache.
    # shellcheck disable=SC2086
    (cd "$work" && "$source_dir/configure" -prefix /nonexistent/discbrowser-qt $options) >"$work/configure.log" 2>&1 || {
        tail -n 40 "$work/configure.log" >&2
        echo "buildqt: configuring Qt failed; the whole log is $work/configure.log" >&2
        rm -f "$work/build.ninja"
        exit 1
    }
fi
# Ninja's own count of steps is the progress.
NINJA_STATUS="[qt $target %p %f/%t] " cmake --build "$work" --parallel "$(nproc)"
rm -rf "$prefix"
cmake --install "$work" --prefix "$prefix" >"$work/install.log"
end=$(date +%s)
# What was built, for the bundle's licence notes and for whoever finds this folder.
{
    echo "source=qt6-base"
    echo "version=$version"
    echo "target=$target"
    echo "options=$options"
    echo "seconds=$((end - start))"
    echo "jobs=$(nproc)"
    # The processor time of everything the script ran (its children's user and system time,
    # in clock ticks of a hundredth of a second).
    echo "cpu_seconds=$(awk '{ printf "%.0f", ($16 + $17) / 100 }' /proc/$$/stat)"
} >"$prefix/BUILD-INFO"
mkdir -p "$prefix/share/doc/qt6-base"
cp "$source_dir/debian/copyright" "$prefix/share/doc/qt6-base/copyright"
mark_complete "$prefix"
# The build tree is of no more use once installed; the next build of other options starts
# from the source again.
rm -rf "$work"
echo "buildqt: Qt $upstream for $target is in $prefix ($((end - start)) s)" >&2
echo "$prefix"
