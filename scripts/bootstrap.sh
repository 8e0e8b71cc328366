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
packages="
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libfontconfig-dev
  libicu-dev icu-devtools
  libjpeg62-turbo-dev
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils libx11-dev libxtst-dev
  fonts-dejavu-core fontconfig
  bc
  xorriso
  desktop-file-utils appstream man-db
  dpkg-dev file lintian
  qt6-base-private-dev
  at-spi2-core python3-pyatspi dbus python3
  clang libclang-rt-14-dev
  fuse3 libfuse3-dev
"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap: missing packages:$missing; run this script as root (or with sudo)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
