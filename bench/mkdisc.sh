#!/bin/sh
# Times mkdisc making the demo disc's image, bundle included, from the command's start to the
# image closed: RUNS runs (default 5), each into a new file, every run and the median printed,
# with the image's size.
#   bench/mkdisc.sh [BUILD_DIR] [RUNS]
set -eu
build=${1:-build}
runs=${2:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

times=""
i=0
while [ "$i" -lt "$runs" ]; do
    rm -f "$work/demo.iso"
    start=$(date +%s.%N)
    "$build/bin/mkdisc" "$build/demo-disc" "$work/demo.iso" >/dev/null 2>"$work/log" || {
        cat "$work/log" >&2
        exit 1
    }
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    printf 'run %s: %.3f s\n' "$((i + 1))" "$t"
    times="$times$t\n"
    i=$((i + 1))
done

median=$(printf "$times" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
bytes=$(wc -c <"$work/demo.iso")
printf 'median: %.3f s over %s runs\n' "$median" "$runs"
printf 'image: %s bytes (%.1f MiB), of which the bundle %s KiB\n' "$bytes" \
    "$(echo "$bytes / 1048576" | bc -l)" "$(du -sk "$build/lib/discbrowser/disc-bundle" | cut -f1)"
