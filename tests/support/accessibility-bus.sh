#!/bin/sh
# accessibility-bus.sh COMMAND...: runs COMMAND where a screen reader could listen: on a private
# Xvfb display (Qt's xcb platform), with a D-Bus session of its own and the desktop's
# accessibility bus (at-spi2-core) started on it, and Qt's accessibility switched on as a screen
# reader switches it on. Qt sends accessibility events only then. Exits with COMMAND's status.
set -u

if [ "${ACCESSIBILITY_BUS_INSIDE:-}" != 1 ]; then
    for tool in Xvfb dbus-run-session; do
        command -v "$tool" >/dev/null ||
            { echo "accessibility-bus: $tool is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
    done
    xvfb_pid=""
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/accessibility-bus.XXXXXX") || exit 1
    trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"' EXIT
    . "$(dirname "$0")/../../scripts/lib/xvfb.sh"
    private_xvfb "$tmp" || exit 1
    mkdir -m 700 "$tmp/runtime"
    # (dbus-daemon may warn that it cannot raise its file limit: no failure.)
    XDG_RUNTIME_DIR="$tmp/runtime" ACCESSIBILITY_BUS_INSIDE=1 \
        dbus-run-session -- sh "$0" "$@"
    exit $?
fi

launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "accessibility-bus: no $launcher (at-spi2-core)" >&2; exit 1; }
"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill "$bus" 2>/dev/null' EXIT
n=0
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1; do
    n=$((n + 1))
    [ "$n" -ge 100 ] && { echo "accessibility-bus: the accessibility bus did not start" >&2; exit 1; }
    sleep 0.1
done
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@"
