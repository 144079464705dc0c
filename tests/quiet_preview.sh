#!/usr/bin/env bash
# Browses quickly, with the arrow keys, through a folder of pictures that Qt's image readers
# complain about (PNG, GIF and BMP named .jpg, whole and cut short) between sound and cut JPEG
# photos, in the real program on a virtual X display: its standard error stays empty. With the
# preview's category enabled the same browsing logs the readers' complaints there, so the
# folder does make them speak, and a warning of Qt's own outside the preview still shows.
# Usage: quiet_preview.sh /path/to/vornel
set -uo pipefail
source "$(dirname "$0")/../scripts/lib/x_display.sh"
source "$(dirname "$0")/checks.sh"

program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

folder=$work/写真
mkdir -p "$folder" "$work/made"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
# Large enough that a decode is still reading when the next key gives it up.
convert -size 2000x1500 plasma:fractal -seed 3 "$work/made/picture.png"
convert -size 320x240 gradient:green-yellow "$work/made/picture.gif"
convert -size 320x240 gradient:white-black "$work/made/picture.bmp"
convert -size 640x480 plasma:fractal -seed 7 "$work/made/photo.jpg"
# cut NAME SOURCE: SOURCE's first half as NAME. (A picture whose header is cut too brings the
# program's message box, which would take the keys.)
cut() {
    local size
    size=$(stat -c %s "$2")
    head -c $((size / 2)) "$2" >"$folder/$1.jpg"
}
for round in 1 2 3; do
    cp "$work/made/photo.jpg" "$folder/${round}a-photo.jpg"
    cp "$work/made/picture.png" "$folder/${round}b-png.jpg"
    cut "${round}c-png-cut" "$work/made/picture.png"
    cp "$work/made/picture.gif" "$folder/${round}d-gif.jpg"
    cut "${round}e-gif-cut" "$work/made/picture.gif"
    cp "$work/made/picture.bmp" "$folder/${round}f-bmp.jpg"
    cut "${round}g-bmp-cut" "$work/made/picture.bmp"
    cut "${round}h-photo-cut" "$work/made/photo.jpg"
done
count=$(find "$folder" -type f | wc -l)

# The session: the program starts at the first photo, whose list then has the keyboard, and
# the arrow keys go down and up the whole list three times at the pace of a held key, then
# down once more at a walk.
cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -uo pipefail
program=$1 first=$2 count=$3 result=$4
shift 4
"$program" "$@" "$first" 2>"$result.err" &
pid=$!
finish() {
    echo "$1" >"$result"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 0
}
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^ImageViewer Vornel$' | head -n 1)
[ -n "$window" ] || finish "no main window"
xdotool windowfocus --sync "$window" || finish "the window could not take the keyboard"
downs=$(printf 'Down %.0s' $(seq "$count"))
ups=$(printf 'Up %.0s' $(seq "$count"))
for _ in 1 2 3; do
    # shellcheck disable=SC2086
    xdotool key --delay 33 $downs
    # shellcheck disable=SC2086
    xdotool key --delay 33 $ups
done
# Once more, a step at a time, so that decodes start and are given up or end.
# shellcheck disable=SC2086
xdotool key --delay 250 $downs
# The decodes and reads the last keys started end on their own.
sleep 2
kill -0 "$pid" 2>/dev/null || finish "the program ended while browsing"
finish "browsed"
SESSION
chmod +x "$work/session.sh"

# browse NAME ARGUMENTS...: one session; its standard error is left in $work/NAME.err.
browse() {
    local name=$1
    shift
    vornel_xvfb_run 1024x768x24 "$work/session.sh" "$program" "$folder/1a-photo.jpg" "$count" \
        "$work/$name" "$@"
    [ "$(cat "$work/$name" 2>/dev/null)" = browsed ] ||
        fail "$name: $(cat "$work/$name" 2>/dev/null || echo 'no result')"
}

unset QT_LOGGING_RULES
browse quiet
if [ -s "$work/quiet.err" ]; then
    fail "standard error was not empty while browsing:"
    sed 's/^/    /' "$work/quiet.err" >&2
fi

QT_LOGGING_RULES="vornel.preview=true" browse logged -style no-such-style
grep -q '^vornel\.preview: .*png-cut\.jpg: libpng error' "$work/logged.err" ||
    fail "the PNG reader's errors were not logged in vornel.preview: $(cat "$work/logged.err")"
if grep -v '^vornel\.preview: ' "$work/logged.err" | grep -q 'libpng'; then
    fail "a reader's message went past the category: $(cat "$work/logged.err")"
fi
# Qt's own warning about the style comes while no picture is read, and is shown as before.
grep -q 'no-such-style' "$work/logged.err" ||
    fail "a warning outside the preview was kept from standard error: $(cat "$work/logged.err")"

end_checks "quiet preview"
