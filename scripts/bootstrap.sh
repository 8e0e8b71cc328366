#!/bin/sh
# Installs every Debian package that building, running and testing discbrowser needs.
# This is the only list of them; it installs only what is missing, so a second run is quick.
set -eu

# libx11-dev: bench/firstframe watches the screen through Xlib. libxtst-dev: bench/pictureprobe
# presses keys and clicks through the X server's own input (XTest).
# xorriso: mkdisc writes disc images with it. desktop-file-utils, appstream, man-db: the checks
# of the installed desktop entry, metainfo and manual pages. dpkg-dev: CPack asks its
# dpkg-shlibdeps for the package's dependencies, and file for which files are programs;
# lintian checks the package. qt6-base-private-dev: the window tests tell the platform that the
# focus went to another application, as a desktop does. at-spi2-core, python3-pyatspi, dbus: the
# end-to-end test reads the window the way a screen reader does. python3: the end-to-end tests
# read the window's layout, which the build writes as JSON, with its json module. clang,
# libclang-rt-14-dev: scripts/check.sh builds the libFuzzer targets, which need clang and its
# sanitizer runtimes (gcc's own serve the sanitized suite). fuse3, libfuse3-dev: the slow and
# failing drive of the end-to-end test and bench/slowdisc.sh is a FUSE file system of the
# project's own (tests/support/slowfs.cpp), mounted and unmounted by them.
# The static Qt of the disc's browser (scripts/buildqt.sh linux), built from Debian's source:
# ninja-build; the X11 platform's xcb, xkbcommon and FreeType headers; libdbus-1-dev and
# libatspi2.0-dev (one header) for the screen readers' bridge, which opens libdbus at run time.
# libzstd-dev: the disc's Linux browser lies on the disc compressed with zstd, and its starter
# links zstd's decompressor in (bundle/starter.cpp).
# The Windows programs: Debian's MinGW-w64 with POSIX threads, which Qt 6 needs; nasm for
# libjpeg-turbo's SIMD code; Wine runs the Windows tests and the Windows browser under Xvfb.
packages="
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libfontconfig-dev
  libicu-dev icu-devtools
  libjpeg62-turbo-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xdotool x11-utils libx11-dev libxtst-dev
  fonts-dejavu-core fontconfig fonttools
  bc
  xorriso
  desktop-file-utils appstream man-db
  dpkg-dev file lintian
  qt6-base-private-dev
  at-spi2-core python3-pyatspi dbus python3
  clang libclang-rt-14-dev
  ninja-build
  libxcb1-dev libx11-xcb-dev libxcb-icccm4-dev libxcb-image0-dev libxcb-keysyms1-dev
  libxcb-randr0-dev libxcb-render-util0-dev libxcb-render0-dev libxcb-shape0-dev
  libxcb-shm0-dev libxcb-sync-dev libxcb-xfixes0-dev libxcb-xinerama0-dev libxcb-xkb-dev
  libxcb-util-dev libxcb-xinput-dev libxkbcommon-dev libxkbcommon-x11-dev libfreetype-dev
  libdbus-1-dev libatspi2.0-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nasm
  wine wine64
  fuse3 libfuse3-dev
  libzstd-dev
"

# The source packages of the machine's own Debian release, for the builds of what the system
# does not provide (scripts/buildqt.sh): a deb-src entry beside each binary entry of that
# release, with the same archive, components and signing key, unless one is there already.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
src_list=/etc/apt/sources.list.d/discbrowser-deb-src.sources
has_deb_src()
{
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | grep -qE '^[[:space:]]*deb-src[[:space:]]' && return 0
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -qiE '^Types:.*deb-src' && return 0
    return 1
}
deb_src_entries()
{
    # One-line entries: "deb [options] URI SUITE COMPONENTS".
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk -v rel="$codename" '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) break
             suite = $(i + 1); if (suite == rel || index(suite, rel "-") == 1) { sub(/^deb/, "deb-src"); print } }'
    # Stanzas: "Types: deb" with Suites of this release.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v rel="$codename" '
            function flush() { if (keep && types ~ /(^| )deb( |$)/) { print "Types: deb-src"; printf "%s", body; print "" } body = ""; keep = 0; types = "" }
            /^[[:space:]]*$/ { flush(); next }
            /^#/ { next }
            tolower($1) == "types:" { types = $0; sub(/^[^:]*:[[:space:]]*/, "", types); next }
            tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == rel || index($i, rel "-") == 1) keep = 1 }
            { body = body $0 "\n" }
            END { flush() }' "$f"
    done
}

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done

need_src=""
has_deb_src || need_src=yes
[ -z "$missing" ] && [ -z "$need_src" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap: missing packages:$missing${need_src:+ and a deb-src entry}; run this script as root (or with sudo)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ -n "$need_src" ]; then
    entries=$(deb_src_entries)
    if [ -z "$entries" ]; then
        echo "bootstrap: no binary entry of Debian $codename to add a deb-src entry beside" >&2
        exit 1
    fi
    printf '%s\n' "$entries" >"$src_list"
fi
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
