#!/bin/sh
# The checks that follow the release build's tests in the README's test command:
#
# 1. The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer in
#    build-asan (no benchmarks). Every report fails the run, including one from a program that a
#    test script starts and whose exit status it does not look at: the sanitizers write their
#    reports to files, and any file there is a failure.
# 2. The threaded parts built with ThreadSanitizer in build-tsan: the disc worker, the preview
#    decoder, the catalogue's load and the disc's resolver, the screenshot window and the main
#    window's tests that drive them. Any report fails the run, and so does a race planted for
#    the purpose (tests/support/tsancanary.cpp) that goes unreported.
# 3. Each libFuzzer target (clang) in build-fuzz, two at a time, for FUZZ_SECONDS (60) on its
#    seeds in fuzz/seeds/; a crash, a broken invariant, a sanitizer report, a hang or running
#    out of memory fails the run. The same seed each time, so a failure repeats; what a run finds new
#    is kept in build-fuzz/corpus, the input that failed in build-fuzz/artifacts.
#
# Builds with `nice`, two jobs; runs as any user once scripts/bootstrap.sh has run.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
fuzz_seconds=${FUZZ_SECONDS:-60}
failed=""

# empty_folder DIR: DIR made, emptied of an earlier run's files.
empty_folder()
{
    rm -rf "$1"
    mkdir -p "$1"
}

# tell_reports DIR WHAT FAILURE: prints each report a sanitizer wrote into DIR, each one
# counting as FAILURE.
tell_reports()
{
    for report in "$1"/*; do
        [ -e "$report" ] || continue
        echo "check: $2 report $report:" >&2
        cat "$report" >&2
        failed="$failed $3"
    done
}

# --- The suite under the sanitizers ---------------------------------------------------------
# -O1 with line tables only: quick to build, and the reports still name file and line.
# The disc's bundle is the release build's (its browsers are built without the sanitizers
# whoever builds them): the tests that need it take a copy, and the Windows programs' tests are
# left to that build.
bundle=$top/build/lib/discbrowser/disc-bundle
[ -f "$bundle/discbrowser/discbrowser" ] || {
    echo "check: no disc bundle in $bundle: build the release build's disc-bundle target first" >&2
    exit 1
}
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    -DDISCBROWSER_SANITIZE=ON -DDISCBROWSER_BENCH=OFF -DDISCBROWSER_PREBUILT_BUNDLE="$bundle"
nice -n 10 cmake --build build-asan -j2 --target all disc-bundle

logs=$top/build-asan/sanitizer-reports
empty_folder "$logs"
# The rest of the settings are built into the programs (tests/support/sanitizerdefaults.cpp).
# Two tests are left to the release suite: the package's checks run none of the project's code,
# and the bundle's check that nothing in it names the build tree cannot hold where the
# sanitizers keep the source files' names for their reports.
ASAN_OPTIONS="log_path=$logs/asan" UBSAN_OPTIONS="log_path=$logs/ubsan" \
    ctest --test-dir build-asan --output-on-failure -j2 -E '^(desktop_package|e2e_bundle)$' ||
    failed="$failed sanitized-suite"
tell_reports "$logs" sanitizer sanitizer-report

# --- The threaded parts under ThreadSanitizer -----------------------------------------------
# The flags go to this build alone: ThreadSanitizer cannot share a program with AddressSanitizer.
tsan_tests="discworker_test previewdecoder_test tform2_test discchoice_test catalogue_tests"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    "-DCMAKE_CXX_FLAGS=-fsanitize=thread" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" \
    -DDISCBROWSER_BENCH=OFF -DDISCBROWSER_PREBUILT_BUNDLE="$bundle"
# The build runs tools of its own (the artwork's baker) that Qt's thread pool serves: their
# reports are Qt's, not the program's, and would stop the build.
# shellcheck disable=SC2086
TSAN_OPTIONS=report_bugs=0 nice -n 10 cmake --build build-tsan -j2 --target $tsan_tests tsan_canary
tsan_logs=$top/build-tsan/tsan-reports
empty_folder "$tsan_logs"
# Qt's own libraries are not built with it, and the locks of its own threads are not seen: the
# suppressions name those alone (scripts/tsan.supp).
tsan_options="suppressions=$top/scripts/tsan.supp second_deadlock_stack=1"
tsan_regex="^($(echo $tsan_tests | sed 's/ /|/g'))$|^(Catalogue|DiscPath|DiscRoot|DiscChoice)"
TSAN_OPTIONS="log_path=$tsan_logs/tsan $tsan_options" \
    ctest --test-dir build-tsan --output-on-failure -R "$tsan_regex" ||
    failed="$failed thread-sanitized-tests"
tell_reports "$tsan_logs" ThreadSanitizer thread-sanitizer-report
# The planted race, under the same suppressions, must be reported, naming its own source: else
# the suppressions hide races of the project's own, and the clean run above proves nothing.
canary_logs=$top/build-tsan/tsan-canary
empty_folder "$canary_logs"
TSAN_OPTIONS="log_path=$canary_logs/tsan $tsan_options" build-tsan/tests/tsan_canary \
    >"$canary_logs/output" 2>&1 || :
if grep -q 'tsancanary\.cpp' "$canary_logs"/tsan.* 2>/dev/null; then
    echo "check: ThreadSanitizer reports the planted race (tests/support/tsancanary.cpp)"
else
    echo "check: ThreadSanitizer did not report the planted race: the suppressions hide it" >&2
    failed="$failed thread-sanitizer-canary"
fi

# --- The fuzz targets -----------------------------------------------------------------------
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DDISCBROWSER_FUZZ=ON \
    -DBUILD_TESTING=OFF -DDISCBROWSER_BENCH=OFF -DDISCBROWSER_DEMO=OFF
nice -n 10 cmake --build build-fuzz -j2 --target catalogue_fuzz disc_fuzz jpeg_fuzz

# fuzz NAME: one target's run; its log in build-fuzz/NAME_fuzz.log, its status in
# build-fuzz/NAME_fuzz.status.
fuzz()
{
    corpus=build-fuzz/corpus/$1
    mkdir -p "$corpus" build-fuzz/artifacts
    # New inputs go to the first folder, never to the seeds. A picture or disc that takes more
    # than 20 s is a hang; -rss_limit_mb also caps any single allocation.
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-fuzz/fuzz/${1}_fuzz" -seed=1 -max_total_time="$fuzz_seconds" -timeout=20 \
        -rss_limit_mb=2048 -dict="fuzz/${1}_fuzz.dict" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/${1}-" "$corpus" "fuzz/seeds/$1" \
        >"build-fuzz/${1}_fuzz.log" 2>&1
    echo $? >"build-fuzz/${1}_fuzz.status"
}

# Each target has a core to itself, two at a time: the same runs as one after the other, in
# two thirds of the time.
echo "check: catalogue_fuzz and disc_fuzz, then jpeg_fuzz, each for ${fuzz_seconds} s on its seeds in fuzz/seeds/"
fuzz catalogue &
fuzz disc &
wait
fuzz jpeg
for name in catalogue disc jpeg; do
    if [ "$(cat "build-fuzz/${name}_fuzz.status")" = 0 ]; then
        grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' \
            "build-fuzz/${name}_fuzz.log" | sed "s/^/check: ${name}_fuzz: /"
    else
        tail -n 60 "build-fuzz/${name}_fuzz.log" >&2
        echo "check: ${name}_fuzz failed; its input is in build-fuzz/artifacts/" >&2
        failed="$failed ${name}_fuzz"
    fi
done

if [ -n "$failed" ]; then
    echo "check: FAILED:$failed" >&2
    exit 1
fi
echo "check: the sanitized suite, the threaded parts under ThreadSanitizer and the fuzz targets passed"
