#!/usr/bin/env bash
# Starts the real program on a virtual X display in a folder on the tests' stalling file system
# (stalling_fs.py), in a mount namespace of its own, and drives it with the mouse, finding the
# controls over the accessibility bus (stalling_exit.py): "Exit" clicked, or the window closed,
# while a photo's read waits on a server that stopped ends the program within a second; then
# "Exit" under strace, where the window's thread makes no call on the photos from the first
# selection on. Skipped (77) where no FUSE file system can be mounted.
# Usage: stalling_exit.sh /path/to/vornel
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/lib/x_display.sh"
source "$here/../scripts/lib/a11y_session.sh"
program=$(realpath "$1")

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "mounting a FUSE file system here needs root"
[ -e /dev/fuse ] || skip "no /dev/fuse"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is not installed"
missing=$(vornel_a11y_missing | tr '\n' ' ')
for tool in cjpeg strace xdotool; do
    command -v "$tool" >/dev/null || missing+="$tool "
done
if [ -n "$missing" ]; then
    echo "FAIL: not installed: $missing(scripts/test installs it)" >&2
    exit 1
fi
if [ "${VORNEL_PRIVATE_MOUNTS:-}" != 1 ]; then
    unshare -m --propagation private true 2>/dev/null || skip "no mount namespace of its own here"
    VORNEL_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi

# The kernel's count of the stalling server's unanswered calls, where this namespace can see it.
mountpoint -q /sys/fs/fuse/connections ||
    mount -t fusectl fusectl /sys/fs/fuse/connections 2>/dev/null || true

work=$(mktemp -d)
trap 'umount -l "$work"/mount-* 2>/dev/null || true; rm -rf --one-file-system "$work"' EXIT
mkdir -m 700 "$work/runtime"
mkdir -p "$work/backing/photos"
for name in a b c; do
    /usr/bin/python3 -c '
import sys
width, height = 1200, 800
rows = bytes((x * 7 + y * 3) % 256 for y in range(height) for x in range(width * 3))
sys.stdout.buffer.write(b"P6 %d %d 255\n" % (width, height) + rows)
' | cjpeg -quality 90 >"$work/backing/photos/$name.jpg"
done

# A sanitizer build's leak check stops every thread at the end, which a thread left waiting on
# the stopped server never lets it do (nor does strace): the ends measured here are the
# program's own.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0"
status=0
for mode in exit close trace; do
    echo "--- $mode"
    XDG_RUNTIME_DIR=$work/runtime vornel_xvfb_run 1024x768x24 vornel_a11y_run \
        "$vornel_a11y_python" "$here/stalling_exit.py" "$program" "$here/stalling_fs.py" "$work" \
        "$mode" || status=1
done
exit "$status"
