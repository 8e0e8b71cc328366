#!/bin/sh
# What the disc's browser needs of the desktop it starts on, the starter that runs it and the
# browser packed behind it alike: the shared libraries each names (NEEDED) are only those every
# X11 desktop has (the C library and its kin, libxcb and its extensions, Xlib, xkbcommon,
# fontconfig and FreeType; the starter only the C library), neither looks for a library on a
# path of its own, their C++ runtime is linked in, and the newest C library version they ask
# for is the one the documentation (docs/building.md) names as the oldest it runs with.
#
#   run_dependencies.sh BUNDLE PAGE PACKPROGRAM
set -u

usage="usage: run_dependencies.sh BUNDLE PAGE PACKPROGRAM"
BUNDLE=${1:?$usage}
PAGE=${2:?$usage}
PACKPROGRAM=${3:?$usage}
NAME=dependencies
. "$(dirname "$0")/checks.sh"

starter="$BUNDLE/discbrowser/discbrowser"
[ -f "$starter" ] || {
    echo "dependencies: no browser at $starter; build the disc-bundle target" >&2
    exit 1
}
"$PACKPROGRAM" --unpack "$starter" "$tmp/browser" || {
    echo "dependencies: no browser packed behind the starter $starter" >&2
    exit 1
}

# The C library and its kin; libxcb and the extensions of its own source package; Xlib;
# xkbcommon; fontconfig; FreeType.
allowed='^(ld-linux-x86-64\.so\.2|libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1|libxcb\.so\.1|libxcb-(composite|damage|dpms|dri2|dri3|glx|present|randr|record|render|res|screensaver|shape|shm|sync|xf86dri|xfixes|xinerama|xinput|xkb|xtest|xv|xvmc)\.so\.[0-9]+|libX11\.so\.6|libxkbcommon(-x11)?\.so\.0|libfontconfig\.so\.1|libfreetype\.so\.6)$'

# check PROGRAM ALLOWED: the checks above, of PROGRAM, whose NEEDED entries must match ALLOWED.
check()
{
    browser=$1
    needed=$(readelf -d "$browser" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [ -n "$needed" ] || fail "readelf found no NEEDED entry in $browser"
    for library in $needed; do
        if printf '%s\n' "$library" | grep -q -E "$2"; then
            ok "$3 needs $library, which every X11 desktop has"
        else
            fail "$3 needs $library, which a desktop may lack"
        fi
    done
    for entry in RPATH RUNPATH; do
        if readelf -d "$browser" | grep -q "($entry)"; then
            fail "$3 looks for libraries on a $entry of its own"
        fi
    done
    if objdump -T "$browser" | grep -q -E 'GLIBCXX_|CXXABI_'; then
        fail "$3 asks the system for a C++ runtime"
    else
        ok "the C++ runtime of $3 is linked in"
    fi

    newest=$(objdump -T "$browser" | grep -o -E 'GLIBC_[0-9]+(\.[0-9]+)+' | sort -u -V | tail -n 1)
    if [ -z "$newest" ]; then
        fail "no C library version found in $3"
    elif [ "$(printf '%s\n%s\n' "$newest" "$page_glibc" | sort -V | tail -n 1)" != "$page_glibc" ]; then
        fail "$3 asks for $newest of the C library, later than the page's $page_glibc"
    else
        ok "the newest C library version $3 asks for is $newest, no later than the page's $page_glibc"
    fi
}

# The page's oldest C library: the one version it names in backquotes.
page_glibc=$(grep -o -E '`GLIBC_[0-9]+(\.[0-9]+)+`' "$PAGE" | tr -d '`' | sort -u -V | tail -n 1)
[ -n "$page_glibc" ] || fail "the page names no C library version"

check "$tmp/browser" "$allowed" "the browser"
check "$starter" '^(ld-linux-x86-64\.so\.2|libc\.so\.6)$' "the starter"
# The newest version the page names is what the browser itself asks for, not merely later.
newest=$(objdump -T "$tmp/browser" | grep -o -E 'GLIBC_[0-9]+(\.[0-9]+)+' | sort -u -V | tail -n 1)
if [ "$newest" = "$page_glibc" ]; then
    ok "the page names the C library version the browser needs, $newest"
else
    fail "the browser needs $newest of the C library; the page names $page_glibc"
fi

finish
