#!/bin/sh
# What the disc's browser needs of the desktop it starts on: the shared libraries it names
# (NEEDED) are only those every X11 desktop has (the C library and its kin, libxcb and its
# extensions, Xlib, xkbcommon, fontconfig and FreeType), it looks for no library on a path of
# its own, its C++ runtime is linked in, and the newest C library version it asks for is the
# one the README names as the oldest it runs with.
#
#   run_dependencies.sh BUNDLE README
set -u

usage="usage: run_dependencies.sh BUNDLE README"
BUNDLE=${1:?$usage}
README=${2:?$usage}
NAME=dependencies
. "$(dirname "$0")/checks.sh"

browser="$BUNDLE/discbrowser/discbrowser"
[ -f "$browser" ] || {
    echo "dependencies: no browser at $browser; build the disc-bundle target" >&2
    exit 1
}

# The C library and its kin; libxcb and the extensions of its own source package; Xlib;
# xkbcommon; fontconfig; FreeType.
allowed='^(ld-linux-x86-64\.so\.2|libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1|libxcb\.so\.1|libxcb-(composite|damage|dpms|dri2|dri3|glx|present|randr|record|render|res|screensaver|shape|shm|sync|xf86dri|xfixes|xinerama|xinput|xkb|xtest|xv|xvmc)\.so\.[0-9]+|libX11\.so\.6|libxkbcommon(-x11)?\.so\.0|libfontconfig\.so\.1|libfreetype\.so\.6)$'

needed=$(readelf -d "$browser" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf found no NEEDED entry in $browser"
for library in $needed; do
    if printf '%s\n' "$library" | grep -q -E "$allowed"; then
        ok "needs $library, which every X11 desktop has"
    else
        fail "needs $library, which a desktop may lack"
    fi
done
for entry in RPATH RUNPATH; do
    if readelf -d "$browser" | grep -q "($entry)"; then
        fail "it looks for libraries on a $entry of its own"
    fi
done
if objdump -T "$browser" | grep -q -E 'GLIBCXX_|CXXABI_'; then
    fail "it asks the system for a C++ runtime"
else
    ok "its C++ runtime is linked in"
fi

newest=$(objdump -T "$browser" | grep -o -E 'GLIBC_[0-9]+(\.[0-9]+)+' | sort -u -V | tail -n 1)
if [ -z "$newest" ]; then
    fail "no C library version found in $browser"
elif grep -q -F "\`$newest\`" "$README"; then
    ok "the newest C library version it asks for is $newest, as the README says"
else
    fail "it asks for $newest of the C library; the README names another (\`$newest\` missing)"
fi

finish
