#!/bin/sh
# scripts/builddeps.sh [--where] icu|libjpeg-turbo [windows|linux]
#
# Builds ICU or libjpeg-turbo for Windows (the default), static, with Debian's MinGW-w64, from
# Debian's own source of the version this system has, so that the Windows programs read and sort
# a catalogue exactly as the Linux ones do; or for the disc's Linux browser, static, with a
# section for each function and datum, so that its link keeps only what the browser calls and
# lays out what a start reads together (Debian's static libraries have one section per object).
# Prints the folder it is installed in, for CMAKE_PREFIX_PATH, as its last line; with --where,
# prints it at once and builds nothing.
#
# Cached as scripts/buildqt.sh caches Qt (scripts/lib/cache.sh): a folder per source version and
# hash of the options, taken when complete, built again from a clean tree when not.
set -eu

where_only=""
if [ "${1:-}" = --where ]; then
    where_only=yes
    shift
fi
library=${1:-}
target=${2:-windows}
flags=""
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$(realpath "$here/../cmake/mingw-w64-x86_64.cmake")
triple=x86_64-w64-mingw32
compiler=$($triple-g++-posix -dumpversion 2>/dev/null || echo none)
case $library-$target in
icu-linux)
    package=icu
    version=$(dpkg-query -W -f='${Version}' libicu-dev 2>/dev/null) || version=""
    compiler=$(c++ -dumpversion 2>/dev/null || echo none)
    # The libraries alone: the cut-down data is linked in its place, and ICU's tools are the
    # system's.
    options="--enable-static --disable-shared --disable-tools --disable-icuio --disable-tests
        --disable-samples --disable-extras --disable-layoutex --with-data-packaging=static"
    flags="-O2 -ffunction-sections -fdata-sections"
    toolchain=/dev/null
    ;;
icu-windows)
    package=icu
    version=$(dpkg-query -W -f='${Version}' libicu-dev 2>/dev/null) || version=""
    # Static libraries and the data linked in; the tools, the I/O library, samples and tests are
    # not needed on Windows. Wide characters are Windows' own UTF-16.
    options="--host=$triple --enable-static --disable-shared --disable-tools --disable-icuio
        --disable-tests --disable-samples --disable-extras --disable-layoutex
        --with-data-packaging=static"
    ;;
libjpeg-turbo-linux | libjpeg-turbo-windows)
    package=libjpeg-turbo
    version=$(dpkg-query -W -f='${Version}' libjpeg62-turbo-dev 2>/dev/null) || version=""
    # The library alone, static, with its SIMD code (nasm): the decoder the program uses.
    options="-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_POSITION_INDEPENDENT_CODE=OFF"
    if [ "$target" = linux ]; then
        compiler=$(c++ -dumpversion 2>/dev/null || echo none)
        flags="-ffunction-sections -fdata-sections"
        toolchain=/dev/null
    fi
    ;;
*)
    echo "usage: $0 [--where] icu|libjpeg-turbo [windows|linux]" >&2
    exit 2
    ;;
esac
[ -n "$version" ] || {
    echo "builddeps: the Debian package of $library is not installed (scripts/bootstrap.sh)" >&2
    exit 1
}
. "$here/lib/cache.sh"
options=$(echo $options)
upstream=${version%-*}
upstream=${upstream#*:}
# The compiler and the toolchain file (by what it says) are part of what the build is made of.
key=$(printf '%s compiler=%s toolchain=%s%s' "$options" "$compiler" "$(sha256sum <"$toolchain")" \
    "${flags:+ flags=$flags}" | sha256sum | cut -c1-12)
name="$library-$upstream-$target-$key"
enter_cache "$name" builddeps "$where_only"
source_dir=$(fetch_source "$package" "$version")
echo "builddeps: building $library $upstream for $target in $work" >&2
start=$(date +%s)
# Both build from a clean tree: they are short, and autotools keep no state worth resuming.
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
jobs=$(nproc)
case $library-$target in
icu-linux)
    mkdir -p "$work"
    # shellcheck disable=SC2086
    (cd "$work" && CFLAGS="$flags" CXXFLAGS="$flags" "$source_dir/source/configure" $options \
        --prefix="$prefix" >configure.log 2>&1 &&
        make -j"$jobs" >make.log 2>&1 && make install >install.log 2>&1) || {
        tail -n 30 "$work"/*.log >&2
        exit 1
    }
    ;;
icu-windows)
    # ICU's cross build runs its own tools, built for this machine first.
    mkdir -p "$work/native" "$work/cross"
    echo "builddeps: [icu 1/2] ICU's tools for this machine" >&2
    (cd "$work/native" && "$source_dir/source/configure" --disable-tests --disable-samples \
        --disable-extras --disable-layoutex >configure.log 2>&1 && make -j"$jobs" >make.log 2>&1) || {
        tail -n 30 "$work"/native/*.log >&2
        exit 1
    }
    echo "builddeps: [icu 2/2] ICU for Windows" >&2
    # shellcheck disable=SC2086
    (cd "$work/cross" && CC=$triple-gcc-posix CXX=$triple-g++-posix \
        "$source_dir/source/configure" $options \
        --with-cross-build="$work/native" --prefix="$prefix" >configure.log 2>&1 &&
        make -j"$jobs" >make.log 2>&1 &&
        mkdir -p "$prefix/bin" && make install >install.log 2>&1) || {
        tail -n 30 "$work"/cross/*.log >&2
        exit 1
    }
    ;;
libjpeg-turbo-*)
    # The library's own install rules take a relative folder from the working one.
    if [ "$target" = linux ]; then
        set -- -DCMAKE_C_FLAGS="$flags"
    else
        set -- -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    fi
    # shellcheck disable=SC2086
    cmake -S "$source_dir" -B "$work" -G Ninja "$@" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" $options \
        >"$work/configure.log" 2>&1 || {
        tail -n 30 "$work/configure.log" >&2
        exit 1
    }
    NINJA_STATUS="[libjpeg-turbo %p %f/%t] " cmake --build "$work" --parallel "$jobs"
    cmake --install "$work" >"$work/install.log"
    ;;
esac
end=$(date +%s)
{
    echo "source=$package"
    echo "version=$version"
    echo "target=$target"
    echo "options=$options"
    echo "seconds=$((end - start))"
    echo "jobs=$jobs"
    # The processor time of everything the script ran (its children's user and system time,
    # in clock ticks of a hundredth of a second).
    echo "cpu_seconds=$(awk '{ printf "%.0f", ($16 + $17) / 100 }' /proc/$$/stat)"
} >"$prefix/BUILD-INFO"
mkdir -p "$prefix/share/doc/$package"
cp "$source_dir/debian/copyright" "$prefix/share/doc/$package/copyright"
mark_complete "$prefix"
rm -rf "$work"
echo "builddeps: $library $upstream for $target is in $prefix ($((end - start)) s)" >&2
echo "$prefix"
