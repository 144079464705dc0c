#!/usr/bin/env bash
# Reads the real program over the accessibility bus: a private X display, its own D-Bus
# session with the AT-SPI bus, and a11y_bus_test.py walking the windows as a screen reader.
# Usage: a11y_bus_test.sh /path/to/vornel
# Exits 77 (skipped) when the AT-SPI pieces are not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/lib/x_display.sh"
source "$here/../scripts/lib/a11y_session.sh"

program=$1
missing=$(vornel_a11y_missing | tr '\n' ' ')
for tool in Xvfb convert; do
    command -v "$tool" >/dev/null || missing+="$tool "
done
if [ -n "$missing" ]; then
    echo "skipped: not installed: $missing"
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

XDG_RUNTIME_DIR=$work/runtime vornel_xvfb_run 1280x1024x24 \
    vornel_a11y_run "$vornel_a11y_python" "$here/a11y_bus_test.py" "$program" "$folder"
