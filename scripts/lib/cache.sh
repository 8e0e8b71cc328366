# The cache of builds of what the system does not provide, shared by scripts/buildqt.sh and
# scripts/builddeps.sh; sourced, not run.
#
# $cache: $DISCBROWSER_CACHE, else discbrowser/ under $XDG_CACHE_HOME or ~/.cache.
cache=${DISCBROWSER_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/discbrowser}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

# cache_complete PREFIX: whether PREFIX holds a build that finished; only mark_complete, the
# last step of a build, makes it so.
cache_complete()
{
    [ -f "$1/.complete" ]
}

mark_complete()
{
    date -u '+%Y-%m-%dT%H:%M:%SZ' >"$1/.complete"
}

# lock_build NAME TOOL: one build of NAME at a time, the lock held on file descriptor 9 until
# the script ends; a second waits for the first, saying so, and should then find it complete.
lock_build()
{
    mkdir -p "$cache/build"
    exec 9>"$cache/build/$1.lock"
    if ! flock -n 9; then
        echo "$2: another build of $1 is under way; waiting for it" >&2
        flock 9
    fi
}

# enter_cache NAME TOOL WHERE_ONLY: sets $prefix and $work for the build NAME. When only its
# place is asked (WHERE_ONLY not empty) or the build there is complete, prints the prefix and
# ends the script; else takes NAME's lock, waiting for another build of it (which may complete
# it meanwhile), and returns for the caller to build.
enter_cache()
{
    prefix="$cache/$1"
    work="$cache/build/$1"
    if [ -n "$3" ] || cache_complete "$prefix"; then
        echo "$prefix"
        exit 0
    fi
    lock_build "$1" "$2"
    if cache_complete "$prefix"; then
        echo "$prefix"
        exit 0
    fi
}

# fetch_source PACKAGE VERSION: unpacks Debian's source package PACKAGE of VERSION, with
# Debian's patches applied, into the cache once, and prints its folder.
fetch_source()
{
    package=$1
    wanted=$2
    dir="$cache/src/$package-$wanted"
    if [ ! -f "$dir/.unpacked" ]; then
        echo "fetching the source of $package $wanted" >&2
        rm -rf "$dir"
        mkdir -p "$dir"
        # apt-get source unpacks through dpkg-source into the current folder.
        (cd "$dir" && apt-get source -q --only-source "$package=$wanted" >fetch.log 2>&1) || {
            cat "$dir/fetch.log" >&2
            echo "could not fetch the source of $package $wanted: is there a deb-src entry" \
                "(scripts/bootstrap.sh adds one)?" >&2
            return 1
        }
        tree=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
        [ -n "$tree" ] || {
            echo "the source of $package $wanted did not unpack" >&2
            return 1
        }
        # The tree alone is kept, under a fixed name.
        mv "$tree" "$dir/tree"
        find "$dir" -mindepth 1 -maxdepth 1 ! -name tree -exec rm -rf {} +
        touch "$dir/.unpacked"
    fi
    echo "$dir/tree"
}
