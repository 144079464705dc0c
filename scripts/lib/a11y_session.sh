# A D-Bus session of its own with the AT-SPI bus, on the X display of DISPLAY, so that a script
# can read and press the program's controls as a screen reader does.
# shellcheck shell=bash

vornel_a11y_launcher=/usr/libexec/at-spi-bus-launcher
# pyatspi is a Debian package for the system's Python, whatever python3 comes first on PATH.
vornel_a11y_python=/usr/bin/python3

# vornel_a11y_missing: names what the session needs and is not installed, or prints nothing.
vornel_a11y_missing() {
    local tool
    for tool in "$vornel_a11y_launcher" "$vornel_a11y_python" dbus-run-session; do
        command -v "$tool" >/dev/null || echo "$tool"
    done
    if [ -x "$vornel_a11y_python" ] && ! "$vornel_a11y_python" -c 'import pyatspi' 2>/dev/null; then
        echo python3-pyatspi
    fi
}

# vornel_a11y_run COMMAND...: runs COMMAND in a new D-Bus session whose AT-SPI bus is running,
# and returns its status. XDG_RUNTIME_DIR should be a private folder of the caller's.
vornel_a11y_run() {
    # shellcheck disable=SC2016
    env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS dbus-run-session -- bash -c '
        "$0" --launch-immediately &
        bus=$!
        "$@"
        status=$?
        kill "$bus" 2>/dev/null
        exit "$status"
    ' "$vornel_a11y_launcher" "$@"
}
