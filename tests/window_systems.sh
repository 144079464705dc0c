#!/usr/bin/env bash
# Runs the window test on each window system the program meets: offscreen, X11 on a virtual
# display, and Wayland on a headless compositor (weston) of its own; then starts the real
# program on Wayland and sees it stay up.
# Usage: window_systems.sh /path/to/tst_window_system /path/to/vornel
set -uo pipefail
source "$(dirname "$0")/../scripts/lib/x_display.sh"

test_program=$1
program=$2
work=$(mktemp -d)
weston_pid=
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY
vornel_no_session_bus
failures=0

echo "--- offscreen"
QT_QPA_PLATFORM=offscreen VORNEL_EXPECTED_PLATFORM=offscreen "$test_program" ||
    failures=$((failures + 1))

echo "--- X11"
VORNEL_EXPECTED_PLATFORM=xcb vornel_xvfb_run 1280x1024x24 env QT_QPA_PLATFORM=xcb "$test_program" ||
    failures=$((failures + 1))

echo "--- Wayland"
# A compositor of its own, on a socket in the private runtime folder, drawing into memory.
weston --backend=headless-backend.so --use-pixman --socket=vornel-wayland --idle-time=0 \
    --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
    [ -S "$XDG_RUNTIME_DIR/vornel-wayland" ] && break
    sleep 0.05
done
if [ ! -S "$XDG_RUNTIME_DIR/vornel-wayland" ]; then
    echo "FAIL: weston did not start" >&2
    cat "$work/weston.log" >&2
    exit 1
fi
export WAYLAND_DISPLAY=vornel-wayland
# Qt's title bars drawn by the client come from a plugin it unloads with a block still
# allocated, which LeakSanitizer reports from an unknown module that no suppression can name.
# The windows' own sizes and showing do not depend on them.
export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
env -u DISPLAY QT_QPA_PLATFORM=wayland VORNEL_EXPECTED_PLATFORM=wayland "$test_program" ||
    failures=$((failures + 1))

# The program itself, at a path that is gone: its window and the message box come up on
# Wayland too, and it runs on until it is ended. The client's protocol log shows when the
# message box has been handed to the compositor, however slowly a loaded machine gets there.
WAYLAND_DEBUG=client env -u DISPLAY QT_QPA_PLATFORM=wayland "$program" "$work/gone/x.jpg" \
    >"$work/program.log" 2>&1 &
pid=$!
message_box_shown() {
    grep -aq 'xdg_toplevel@[0-9]*\.set_title("ヴォルネル/Vornel")' "$work/program.log"
}
for _ in $(seq 1200); do
    message_box_shown || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.05
done
if message_box_shown && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null
    echo "the program showed its message box on Wayland and ran on until it was ended"
elif kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null
    echo "FAIL: no message box on Wayland within 60 s; the program's last protocol lines:" >&2
    grep -a 'xdg_toplevel\|wl_display' "$work/program.log" | tail -n 20 >&2
    failures=$((failures + 1))
else
    wait "$pid"
    echo "FAIL: the program ended by itself on Wayland (status $?):" >&2
    grep -av '^\[' "$work/program.log" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
