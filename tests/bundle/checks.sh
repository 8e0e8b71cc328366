# What the bundle's test scripts share: checks that record a failure and go on, a temporary
# folder that goes when the script ends, and the verdict. Sourced once NAME, the word every
# line of the script's output starts with, is set.

failures=0
fail()
{
    echo "$NAME: FAIL: $*" >&2
    failures=$((failures + 1))
}
ok() { echo "$NAME: ok: $*"; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/$NAME-test.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT

# finish: ends the script, with status 1 when a check failed.
finish()
{
    if [ "$failures" -ne 0 ]; then
        echo "$NAME: $failures check(s) failed" >&2
        exit 1
    fi
    echo "$NAME: all checks passed"
    exit 0
}
