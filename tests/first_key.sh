#!/usr/bin/env bash
# Starts the real program on a virtual X display and presses Enter, keypad Enter and Space as
# soon as its window has the keyboard: none of them may hand anything to the browser. Then
# Shift+Tab and Enter held down on the title (the X server repeats it) open the download page
# once, which shows that the keys were read by the window, that the browser is called where it
# should be, and that a held key opens it no more often than a pressed one.
# Usage: first_key.sh /path/to/vornel DOWNLOAD-PAGE
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/x_display.sh"

program=$1
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The desktop's opener and the browser both record what they are given, one line a call.
mkdir "$work/bin" "$work/folder"
cat >"$work/bin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$*" >>"$VORNEL_OPENED"
OPENER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" BROWSER="$work/bin/xdg-open" VORNEL_OPENED="$work/opened"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -uo pipefail
program=$1
result=$2
cd "$(dirname "$result")/folder"
"$program" &
pid=$!
finish() {
    echo "$1" >"$result"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 0
}

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^ImageViewer Vornel$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || finish "program ended before showing its window"
    sleep 0.1
done
[ -n "$window" ] || finish "no window named 'ImageViewer Vornel' appeared"

# No window manager runs here: the window is given the keyboard explicitly.
xdotool windowfocus --sync "$window" || finish "the window could not take the keyboard"
# Space opens the drive list's entries, which Escape closes again.
xdotool key Return KP_Enter space Escape
xdotool key shift+Tab
xdotool keydown Return
sleep 1.5
xdotool keyup Return

# The window reads its keys in order, so once the title's page is asked for, the first keys
# have been read too.
for _ in $(seq 1 100); do
    [ -s "$VORNEL_OPENED" ] && break
    kill -0 "$pid" 2>/dev/null || finish "program ended while the keys were pressed"
    sleep 0.1
done
[ -s "$VORNEL_OPENED" ] || finish "Enter on the title asked for no page"
# The repeated presses, had they opened anything, are read by now.
sleep 1
finish "opened: $(paste -sd '|' "$VORNEL_OPENED")"
SESSION
chmod +x "$work/session.sh"

vornel_xvfb_run 1024x768x24 "$work/session.sh" "$program" "$work/result"
outcome=$(cat "$work/result" 2>/dev/null || echo "no result")
echo "$outcome"
# One call, the title's.
[ "$outcome" = "opened: $page" ]
