#!/bin/sh
# Checks the files a distribution installs beside the programs, as the build makes them, with
# the validators that a distribution's own checks (lintian, the software centres) run.
#
#   checkfiles.sh entry DESKTOP_FILE
#   checkfiles.sh metainfo METAINFO_FILE
#   checkfiles.sh manpage PAGE.1.gz VERSION
#   checkfiles.sh icon PNG                    (PNG in a folder NxN/apps)
#   checkfiles.sh rasteriser RASTERISEICON
#   checkfiles.sh install CMAKE INSTALL_SCRIPT DATADIR MANDIR SOURCE_DIR BUILD_DIR
#   checkfiles.sh package CPACK CPACK_CONFIG SOURCE_DIR BUILD_DIR
set -eu

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

need() {
    command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed (scripts/bootstrap.sh installs it)"
}

# The unsigned bytes of a file, from offset $2, $3 of them, one line.
bytes() {
    od -An -v -tu1 -j "$2" -N "$3" "$1" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'
}

check_entry() {
    need desktop-file-validate
    # It exits with 0 on warnings and hints; they count as failures here all the same.
    status=0
    out=$(desktop-file-validate "$1" 2>&1) || status=$?
    [ -z "$out" ] || printf '%s\n' "$out"
    [ "$status" -eq 0 ] || fail "desktop-file-validate rejects $1"
    [ -z "$out" ] || fail "desktop-file-validate has remarks on $1"
    # A MimeType of inode/directory would make some desktops open every folder with the
    # browser, and the browser opens the items' folders through xdg-open itself.
    if grep -q '^MimeType' "$1"; then fail "$1 claims a MIME type"; fi
    echo "ok: $1"
}

check_metainfo() {
    need appstreamcli
    # --pedantic only adds hints to the log; what fails is an error or a warning.
    status=0
    out=$(appstreamcli validate --no-net --pedantic "$1" 2>&1) || status=$?
    printf '%s\n' "$out"
    [ "$status" -eq 0 ] || fail "appstreamcli rejects $1"
    if printf '%s\n' "$out" | grep -q '^ *[EW]:'; then fail "appstreamcli warns about $1"; fi
    echo "ok: $1"
}

check_manpage() {
    page=$1
    version=$2
    need man
    need lexgrog
    need gzip
    gzip -t "$page" || fail "$page is no intact gzip file"
    # Debian's policy: "gzip -9n", so that neither the file's name nor its time is stored
    # and two builds give the same bytes. FLG is byte 3 (FNAME is its bit 3), MTIME bytes 4-7.
    set -- $(bytes "$page" 3 5)
    [ $(($1 & 8)) -eq 0 ] || fail "$page stores the file's name (compress with gzip -n)"
    [ "$2 $3 $4 $5" = "0 0 0 0" ] || fail "$page stores a time (compress with gzip -n)"

    # What lintian runs; groff's warnings go to the standard error.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
        fail "man cannot format $page: $warnings"
    [ -z "$warnings" ] || {
        printf '%s\n' "$warnings"
        fail "groff warns about $page"
    }

    # mandb reads the NAME line into the whatis database, which apropos searches.
    command=$(basename "$page" .1.gz)
    whatis=$(lexgrog "$page") || fail "lexgrog finds no NAME line in $page"
    case $whatis in
    *": \"$command - "?*) ;;
    *) fail "the NAME line of $page does not read \"$command - summary\": $whatis" ;;
    esac

    source=$(gzip -dc "$page")
    th=$(printf '%s\n' "$source" | grep '^\.TH ') || fail "$page has no .TH line"
    case $th in
    *"\"discbrowser $version\""*) ;;
    *) fail "the .TH line of $page does not name discbrowser $version: $th" ;;
    esac
    if printf '%s\n' "$source" | grep -q '@PROJECT_VERSION@\|@DISCBROWSER_RELEASE_DATE@'; then
        fail "$page still holds a name the build should have replaced"
    fi
    headings=$(printf '%s\n' "$source" | sed -n 's/^\.SH  *//p' | tr -d '"')
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' 'SEE ALSO'; do
        printf '%s\n' "$headings" | grep -qx "$heading" || fail "$page has no section $heading"
    done
    echo "ok: $page"
}

# Fails unless the file is a PNG of the size given, with an alpha channel.
check_png_size() {
    png=$1
    size=$2
    set -- $(bytes "$png" 0 26)
    [ $# -eq 26 ] || fail "$png is too short for a PNG"
    [ "$1 $2 $3 $4 $5 $6 $7 $8" = "137 80 78 71 13 10 26 10" ] || fail "$png is no PNG"
    # The IHDR chunk: the width and height, 4 bytes each, big-endian, then depth and colour type.
    [ "${13} ${14} ${15} ${16}" = "73 72 68 82" ] || fail "$png does not start with IHDR"
    width=$(((${17} << 24) + (${18} << 16) + (${19} << 8) + ${20}))
    height=$(((${21} << 24) + (${22} << 16) + (${23} << 8) + ${24}))
    [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] ||
        fail "$png is $width by $height, not $size by $size"
    # Colour type 6 (RGB with alpha) or 4 (grey with alpha): an icon without one shows a box.
    [ "${26}" -eq 6 ] || [ "${26}" -eq 4 ] || fail "$png has no alpha channel (colour type ${26})"
}

check_icon() {
    folder=$(basename "$(dirname "$(dirname "$1")")")
    size=${folder%x*}
    [ "$folder" = "${size}x${size}" ] || fail "$1 is not in a folder NxN/apps"
    check_png_size "$1" "$size"
    echo "ok: $1"
}

# The rasteriser guards the build against pictures that would pass for icons but are not.
check_rasteriser() {
    rasterise=$1
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    svg='<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8">'
    printf '%s<rect x="2" y="2" width="4" height="4" fill="#00498e"/></svg>\n' "$svg" >"$work/square.svg"
    printf '%s</svg>\n' "$svg" >"$work/blank.svg"
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 4"><rect width="8" height="4"/></svg>' \
        >"$work/wide.svg"
    printf 'no picture\n' >"$work/broken.svg"

    # expected status | svg | arguments after it
    while IFS='|' read -r expected svg args; do
        status=0
        # shellcheck disable=SC2086
        QT_QPA_PLATFORM=offscreen "$rasterise" "$work/$svg" $args >"$work/out" 2>&1 || status=$?
        [ "$status" -eq "$expected" ] || {
            cat "$work/out"
            fail "rasteriseicon $svg $args: exit status $status, not $expected"
        }
    done <<EOF
0|square.svg|16 $work/a/16.png 3 $work/b/3.png
2|square.svg|16
2|square.svg|
1|square.svg|0 $work/zero.png
1|square.svg|sixteen $work/word.png
1|square.svg|16px $work/unit.png
1|square.svg|100000 $work/huge.png
1|blank.svg|16 $work/blank.png
1|wide.svg|16 $work/wide.png
1|broken.svg|16 $work/broken.png
1|missing.svg|16 $work/missing.png
1|square.svg|16 $work/broken.svg/inside.png
EOF
    # The good run made both pictures, at their sizes; none of the failed runs left one.
    check_png_size "$work/a/16.png" 16
    check_png_size "$work/b/3.png" 3
    for png in zero word unit huge blank wide broken missing; do
        [ ! -e "$work/$png.png" ] || fail "a failed run left $png.png behind"
    done
    echo "ok: $rasterise"
}

check_install() {
    cmake=$1
    datadir=$2
    mandir=$3
    source_dir=$4
    build_dir=$5
    shift 5
    need appstreamcli
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    # Only these files' install rules (the folders' scripts given), not the programs' and the
    # bundle's.
    for script in "$@"; do
        "$cmake" -DCMAKE_INSTALL_PREFIX="$prefix" -P "$script" >"$prefix.log" 2>&1 || {
            cat "$prefix.log"
            rm -f "$prefix.log"
            fail "installing with $script failed"
        }
    done
    rm -f "$prefix.log"

    hicolor=$datadir/icons/hicolor
    expected=$(
        {
            echo "$datadir/applications/discbrowser.desktop"
            echo "$datadir/metainfo/com.example.discbrowser.metainfo.xml"
            echo "$hicolor/scalable/apps/discbrowser.svg"
            for size in 16 24 32 48 64 128 256; do
                echo "$hicolor/${size}x$size/apps/discbrowser.png"
            done
            for command in discbrowser disccheck mkdisc; do
                echo "$mandir/man1/$command.1.gz"
            done
            echo "$datadir/doc/discbrowser/copyright"
            echo "$datadir/doc/discbrowser/changelog.gz"
            echo "$datadir/lintian/overrides/discbrowser"
        } | sort
    )
    installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
    [ "$installed" = "$expected" ] || {
        echo "installed:"
        printf '%s\n' "$installed"
        echo "expected:"
        printf '%s\n' "$expected"
        fail "the installed files are not those a distribution expects"
    }

    # A path of the machine that built it is no use on the machine it is installed on.
    for file in $installed; do
        case $file in
        *.gz) gzip -dc "$prefix/$file" >"$prefix/plain" ;;
        *) cp "$prefix/$file" "$prefix/plain" ;;
        esac
        if grep -a -q -F -e "$build_dir" -e "$source_dir" "$prefix/plain"; then
            fail "$file holds a path of the build: $(grep -a -F -e "$build_dir" -e "$source_dir" "$prefix/plain" | head -n 3)"
        fi
    done
    rm -f "$prefix/plain"

    # The metainfo's launchable names the installed desktop entry.
    status=0
    out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || status=$?
    printf '%s\n' "$out"
    [ "$status" -eq 0 ] || fail "appstreamcli validate-tree rejects the installed files"
    if printf '%s\n' "$out" | grep -q '^ *[EW]:'; then fail "appstreamcli warns about the installed files"; fi

    # The desktop entry's icon and program are what is installed.
    entry=$prefix/$datadir/applications/discbrowser.desktop
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$prefix/$hicolor/scalable/apps/$icon.svg" ] || fail "no icon $icon in the hicolor theme"
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    grep -q "<binary>$program</binary>" "$prefix/$datadir/metainfo/com.example.discbrowser.metainfo.xml" ||
        fail "the metainfo does not provide the desktop entry's program $program"
    # Every program the metainfo provides has its manual page.
    for binary in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$prefix/$datadir/metainfo/"*.xml); do
        [ -f "$prefix/$mandir/man1/$binary.1.gz" ] || fail "no manual page for $binary"
    done
    echo "ok: installed in $prefix"
}

# The Debian package, made by CPack as the README says, as lintian and dpkg see it.
check_package() {
    cpack=$1
    config=$2
    source_dir=$3
    build_dir=$4
    need lintian
    need dpkg-deb
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1 || {
        cat "$work/cpack.log"
        fail "cpack -G DEB failed"
    }
    set -- "$work"/out/*.deb
    [ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single .deb: $*"
    deb=$1

    # Errors and warnings both fail; the overrides the package installs are honoured.
    status=0
    out=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
    printf '%s\n' "$out" | grep -v '^running with root privileges' || true
    [ "$status" -eq 0 ] || fail "lintian rejects $deb"

    # The dependencies are read off the binaries: the C library's and Qt's versioned entries
    # are what dpkg-shlibdeps writes, never a hand-made list.
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in 'libc6 (>= ' 'libqt6widgets6 (>= ' 'libqt6svg6 (>= ' 'libicu72 (>= ' \
        'libjpeg62-turbo (>= ' fonts-dejavu-core; do
        case $depends in
        *"$needed"*) ;;
        *) fail "the package's Depends lack $needed: $depends" ;;
        esac
    done

    dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb cannot unpack $deb"
    for file in usr/bin/discbrowser usr/bin/disccheck usr/bin/mkdisc \
        usr/lib/discbrowser/disc-bundle/autorun \
        usr/lib/discbrowser/disc-bundle/discbrowser/discbrowser \
        usr/share/applications/discbrowser.desktop usr/share/man/man1/mkdisc.1.gz \
        usr/share/doc/discbrowser/copyright; do
        [ -f "$work/root/$file" ] || fail "the package has no $file"
    done
    [ -x "$work/root/usr/bin/discbrowser" ] && [ -x "$work/root/usr/lib/discbrowser/disc-bundle/autorun" ] ||
        fail "the package's programs lost their execute bits"
    if grep -r -l -a -F -e "$build_dir" -e "$source_dir/" "$work/root" >"$work/named"; then
        fail "files in the package name the build: $(head -n 5 "$work/named")"
    fi
    # The packaged browser answers without a display, so its libraries are all there.
    version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/discbrowser" --version) ||
        fail "the packaged discbrowser --version failed"
    case $version in
    *"$(dpkg-deb -f "$deb" Version)"*) ;;
    *) fail "the packaged discbrowser says '$version', the package $(dpkg-deb -f "$deb" Version)" ;;
    esac
    echo "ok: $deb"
}

what=$1
shift
case $what in
entry) check_entry "$@" ;;
metainfo) check_metainfo "$@" ;;
manpage) check_manpage "$@" ;;
icon) check_icon "$@" ;;
rasteriser) check_rasteriser "$@" ;;
install) check_install "$@" ;;
package) check_package "$@" ;;
*) fail "unknown check $what" ;;
esac
