#!/usr/bin/env bash
# Starts the real program on a virtual X display, finds its window, opens the options window
# and ends both with "Exit".
# Usage: smoke_main_window.sh /path/to/vornel
set -euo pipefail
source "$(dirname "$0")/../scripts/lib/x_display.sh"

program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program runs inside the display's session; the result comes back through a file.
cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -uo pipefail
program=$1
result=$2
cd "$(dirname "$result")"
"$program" &
pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^ImageViewer Vornel$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "program ended before showing its window" >"$result"
        exit 0
    fi
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "no window named 'ImageViewer Vornel' appeared" >"$result"
    kill "$pid" 2>/dev/null
    exit 0
fi

# "Options" (192, 176; 57 x 25 pixels) opens the second window, which "Exit" must end too.
xdotool mousemove --window "$window" 220 188 click 1
options=""
for _ in $(seq 1 100); do
    options=$(xdotool search --onlyvisible --name '^Options$' 2>/dev/null | head -n 1) || true
    [ -n "$options" ] && break
    sleep 0.1
done
if [ -z "$options" ]; then
    echo "the options window did not appear" >"$result"
    kill "$pid" 2>/dev/null
    exit 0
fi

# The Exit button sits at 128, 208 and is 121 x 25 pixels large, inside the window.
xdotool mousemove --window "$window" 188 220 click 1

for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        echo "ended with status $?" >"$result"
        exit 0
    fi
    sleep 0.1
done
echo "still running after Exit was clicked" >"$result"
kill "$pid" 2>/dev/null
SESSION
chmod +x "$work/session.sh"

vornel_xvfb_run 1024x768x24 "$work/session.sh" "$program" "$work/result"
outcome=$(cat "$work/result" 2>/dev/null || echo "no result")
echo "$outcome"
[ "$outcome" = "ended with status 0" ]
