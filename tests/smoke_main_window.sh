#!/usr/bin/env bash
# Starts the real program on a virtual X display, finds its window, opens the options window
# and ends both with "Exit", pressing the buttons by their names over the accessibility bus
# (smoke_main_window.py).
# Usage: smoke_main_window.sh [--this-display] /path/to/vornel
#   --this-display   use the X display of DISPLAY (xvfb-run's, say) instead of a private one
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/lib/x_display.sh"
source "$here/../scripts/lib/a11y_session.sh"

this_display=false
if [ "${1:-}" = --this-display ]; then
    this_display=true
    shift
fi
program=$1

missing=$(vornel_a11y_missing | tr '\n' ' ')
if [ -n "$missing" ]; then
    echo "FAIL: not installed: $missing (scripts/test installs it)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
mkdir "$work/folder"

session=(vornel_a11y_run "$vornel_a11y_python" "$here/smoke_main_window.py" "$program" "$work/folder")
if "$this_display"; then
    XDG_RUNTIME_DIR=$work/runtime "${session[@]}"
else
    XDG_RUNTIME_DIR=$work/runtime vornel_xvfb_run 1024x768x24 "${session[@]}"
fi
