#!/usr/bin/env bash
# Reads the real program over the accessibility bus: a private X display, its own D-Bus
# session with the AT-SPI bus, and a11y_bus_test.py walking the windows as a screen reader.
# Usage: a11y_bus_test.sh /path/to/vornel
# Exits 77 (skipped) when the AT-SPI pieces are not installed.
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/x_display.sh"

program=$1
here=$(cd "$(dirname "$0")" && pwd)
launcher=/usr/libexec/at-spi-bus-launcher
# pyatspi is a Debian package for the system's Python, whatever python3 comes first on PATH.
python=/usr/bin/python3
for tool in "$launcher" "$python" dbus-run-session Xvfb convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "skipped: python3-pyatspi is not installed"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/写真
mkdir -p "$folder" "$work/runtime"
chmod 700 "$work/runtime"
convert -size 64x48 xc:'#d04020' "$folder/a.jpg"
convert -size 48x64 xc:'#2040d0' "$folder/b.jpg"
printf 'memo\n' >"$folder/memo.txt"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -uo pipefail
program=$1 launcher=$2 python=$3 script=$4 folder=$5
"$launcher" --launch-immediately &
bus=$!
"$python" "$script" "$program" "$folder"
status=$?
kill "$bus" 2>/dev/null
exit "$status"
SESSION
chmod +x "$work/session.sh"

XDG_RUNTIME_DIR=$work/runtime vornel_xvfb_run 1280x1024x24 \
    env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS \
    dbus-run-session -- "$work/session.sh" "$program" "$launcher" "$python" \
    "$here/a11y_bus_test.py" "$folder"
