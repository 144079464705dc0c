# A private virtual X display for the scripts and tests that show windows: the smoke and package
# tests, the screenshots and the benchmarks.
# shellcheck shell=bash
#
# The server picks the display number itself (-displayfd), the first one free at that moment,
# so runs started together never take the same number. Its cookie matches any display number,
# since the number is known only once the server runs, and no other user's client gets in.
# It runs with -noreset: a server that starts over whenever its last client leaves refuses the
# clients that connect meanwhile, such as the program under test starting just after one short
# xdotool or xdpyinfo call, the more often the busier the machine.

vornel_xvfb_pid=
vornel_xvfb_dir=

# vornel_xvfb_start [SCREEN]: starts the server (SCREEN as Xvfb's -screen 0 takes it, 1280x1024x24
# when not given) and exports DISPLAY and XAUTHORITY for it.
vornel_xvfb_start() {
    local screen=${1:-1280x1024x24}
    vornel_xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/vornel-xvfb.XXXXXX")
    local auth=$vornel_xvfb_dir/Xauthority
    : >"$auth"
    # Family "wild" (ffff), no address, no display number, MIT-MAGIC-COOKIE-1 (hex-encoded name).
    printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 %s\n' "$(mcookie)" |
        xauth -q -f "$auth" nmerge -
    Xvfb -displayfd 9 -noreset -auth "$auth" -nolisten tcp -screen 0 "$screen" \
        9>"$vornel_xvfb_dir/display" >"$vornel_xvfb_dir/server.log" 2>&1 &
    vornel_xvfb_pid=$!
    local number= _
    for _ in $(seq 200); do
        number=$(head -n 1 "$vornel_xvfb_dir/display" 2>/dev/null)
        [ -n "$number" ] && break
        if ! kill -0 "$vornel_xvfb_pid" 2>/dev/null; then
            break
        fi
        sleep 0.05
    done
    if [ -z "$number" ]; then
        echo "Xvfb did not start:" >&2
        cat "$vornel_xvfb_dir/server.log" >&2
        vornel_xvfb_stop
        return 1
    fi
    export DISPLAY=:$number XAUTHORITY=$auth
}

vornel_xvfb_stop() {
    if [ -n "$vornel_xvfb_pid" ]; then
        kill "$vornel_xvfb_pid" 2>/dev/null || true
        wait "$vornel_xvfb_pid" 2>/dev/null || true
        vornel_xvfb_pid=
    fi
    if [ -n "$vornel_xvfb_dir" ]; then
        rm -rf "$vornel_xvfb_dir"
        vornel_xvfb_dir=
    fi
}

# vornel_no_session_bus: what runs from here on finds no D-Bus session bus, and starts none.
# Without an address libdbus would start dbus-launch (dbus-x11) on the display, a bus that
# outlives the program and holds up whatever waits for its children (strace -f, a pipe); a
# session of its own (vornel_a11y_run) sets its own address.
vornel_no_session_bus() {
    export DBUS_SESSION_BUS_ADDRESS=disabled:
}

# vornel_xvfb_run SCREEN COMMAND...: runs COMMAND on a display of its own, with the Qt platform
# left to the display (QT_QPA_PLATFORM unset) and no session bus, and returns its status.
vornel_xvfb_run() {
    local screen=$1
    shift
    (
        trap vornel_xvfb_stop EXIT
        vornel_xvfb_start "$screen" || exit 1
        unset QT_QPA_PLATFORM
        vornel_no_session_bus
        "$@"
    )
}
