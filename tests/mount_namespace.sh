#!/usr/bin/env bash
# The real program started on a virtual X display in a mount namespace of its own, once as the
# namespace is and once with 2,000 extra tmpfs mounts: until its window shows and it has first
# read the mount table, it opens the table as often with them as without them, whichever of its
# threads reads it. Then once more with a mount under /media whose server never answers (the
# tests' FUSE file system, stopped): its window still shows, choosing that drive brings a
# message, and the window's thread never names the mount in a system call. Needs root (exit 77,
# skipped, otherwise); the last start is left out, saying why, where FUSE or python3-fusepy is
# missing.
# Usage: mount_namespace.sh /path/to/vornel
set -uo pipefail

program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root to make a mount namespace of its own"
    exit 77
fi
for tool in strace xdotool Xvfb; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if ! unshare -m --propagation private true 2>/dev/null; then
    echo "SKIP: cannot make a private mount namespace here"
    exit 77
fi
if [ "${VORNEL_IN_NAMESPACE:-}" != 1 ]; then
    VORNEL_IN_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
fi

source "$here/../scripts/lib/x_display.sh"
work=$(mktemp -d)
mount -t tmpfs -o size=1m none "$work"
trap 'vornel_xvfb_stop; umount -l "$work"; rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/mounts" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
vornel_xvfb_start 1024x768x24 || exit 1
unset QT_QPA_PLATFORM
# strace -f follows every child: a session bus started for the program would never end.
vornel_no_session_bus
cd "$work/start"

# opens_until_shown LOG: starts the program under strace and prints how often it opened the
# mount table before its window could be seen and its first reading of the table was made.
opens_until_shown() {
    local log=$1 window= attempt
    # On a loaded machine the X server now and then refuses a connection (any Qt program then
    # ends at once, saying it could not connect); that start is made again, once.
    for attempt in 1 2; do
        start_and_wait "$log" && break
        grep -q 'could not connect to display' "$log.out" || break
    done
    if [ -z "$window" ]; then
        echo "the window did not show within two minutes:" >&2
        cat "$log.out" >&2
        if ! kill -0 "$vornel_xvfb_pid" 2>/dev/null; then
            echo "the X server had ended:" >&2
            cat "$vornel_xvfb_dir/server.log" >&2
        fi
        return 1
    fi
    grep -cE '"/proc/(self|[0-9]+)/(mountinfo|mounts)"|"/etc/mtab"' "$log"
}

# wait_for_window PID TENTHS: waits until the program's window shows or the process PID ends,
# for at most TENTHS tenths of a second; sets window.
wait_for_window() {
    local pid=$1 tenths=$2
    window=
    for _ in $(seq 1 "$tenths"); do
        window=$(xdotool search --onlyvisible --name '^ImageViewer Vornel$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
}

# start_and_wait LOG: starts the program under strace and waits until its window shows (true)
# or it ends; sets window.
start_and_wait() {
    local log=$1 pid
    strace -f -qq -e trace=open,openat -e signal=none -o "$log" "$program" >"$log.out" 2>&1 &
    pid=$!
    wait_for_window "$pid" 1200
    # The table is first read once the window's first frame is painted: the count takes that
    # reading in, by a thread other than the window's.
    # The children file ends its list with a space: the process id alone is kept.
    local child
    read -r child _ 2>/dev/null <"/proc/$pid/task/$pid/children"
    if [ -n "$window" ] && [ -n "$child" ]; then
        for _ in $(seq 1 100); do
            grep -vE "^$child " "$log" | grep -qE '"/proc/(self|[0-9]+)/mountinfo"' && break
            sleep 0.1
        done
    fi
    # strace leaves its tracee running when it is ended itself.
    kill $child 2>/dev/null
    wait "$pid" 2>/dev/null
    [ -n "$window" ]
}

without=$(opens_until_shown "$work/without.log") || exit 1
for i in $(seq 1 2000); do
    mkdir "$work/mounts/$i" && mount -t tmpfs -o size=4k none "$work/mounts/$i" || exit 1
done
with=$(opens_until_shown "$work/with.log") || exit 1
echo "mount table opened $without times as the namespace was, $with times with 2000 more mounts"
[ "$without" -ge 1 ] || { echo "FAIL: the program never read the mount table"; exit 1; }
[ "$with" -eq "$without" ] || { echo "FAIL: the opens grow with the number of mounts"; exit 1; }

# A mount that never answers, where removable media are mounted.
if [ ! -c /dev/fuse ] || ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
    echo "the start beside a silent mount is left out: no /dev/fuse or no python3-fusepy"
    exit 0
fi
mount -t tmpfs -o size=1m none /media || exit 1
mkdir -p "$work/backing" "$work/control" /media/dead
/usr/bin/python3 "$here/stalling_fs.py" "$work/backing" /media/dead "$work/control" \
    >"$work/server.log" 2>&1 &
server=$!
trap '{ kill -CONT $server; kill $server; wait $server; umount -l /media/dead; umount -l /media
      } 2>/dev/null; vornel_xvfb_stop; umount -l "$work"; rm -rf "$work"' EXIT
for _ in $(seq 1 150); do
    [ -s "$work/control/ready" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/control/ready" ]; then
    echo "the start beside a silent mount is left out: the FUSE server did not mount:"
    cat "$work/server.log"
    exit 0
fi
# Stopped, the server answers nothing: the calls wait in the kernel as on a dead share, and a
# caller that ends is let go.
kill -STOP "$server"
# traced_start NAME WHAT [ARGUMENTS...]: starts the program under strace into $work/NAME.log
# and waits for its window; sets pid and tracer, or fails saying WHAT did not show it.
traced_start() {
    local name=$1 what=$2
    shift 2
    strace -f -qq -e trace=%file,statfs -e signal=none -o "$work/$name.log" "$program" "$@" \
        >"$work/$name.out" 2>&1 &
    tracer=$!
    wait_for_window "$tracer" 300
    pid=$(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null)
    if [ -z "$window" ]; then
        kill -KILL $pid 2>/dev/null
        wait "$tracer" 2>/dev/null
        echo "FAIL: $what, the window did not show within 30 seconds:"
        cat "$work/$name.out"
        exit 1
    fi
}

# message_shown TENTHS: true once a second window of the program's own (a message) shows.
message_shown() {
    for _ in $(seq 1 "$1"); do
        [ "$(xdotool search --onlyvisible --class vornel 2>/dev/null | wc -l)" -ge 2 ] && return 0
        sleep 0.1
    done
    return 1
}

# calls_on_window_thread NAME: the calls the window's thread (its id is the process's) made
# naming the silent mount; the program's own execve names its arguments, and is none.
calls_on_window_thread() {
    grep -E "^$pid " "$work/$1.log" | grep -v ' execve(' | grep '"/media/dead'
}

traced_start silent "with a mount that never answers"
echo "with a mount that never answers under /media the window showed"
# Once its look has gone unanswered for the bound the drive list lists it; chosen there, it
# brings the message that the drive is not ready.
sleep 3
xdotool key --window "$window" alt+Down 2>/dev/null
sleep 0.5
xdotool key End Return 2>/dev/null
message=
message_shown 50 && message=1
kill -KILL $pid 2>/dev/null
wait "$tracer" 2>/dev/null
[ -n "$message" ] || { echo "FAIL: choosing the silent drive brought no message"; exit 1; }
echo "choosing it brought a message"
looked=$(grep -c '"/media/dead' "$work/silent.log")
on_window=$(calls_on_window_thread silent | wc -l)
echo "calls naming the silent mount: $looked, on the window's thread: $on_window"
[ "$looked" -ge 1 ] || { echo "FAIL: nothing looked at the silent mount"; exit 1; }
[ "$on_window" -eq 0 ] || {
    echo "FAIL: the window's thread made calls on the silent mount:"
    calls_on_window_thread silent
    exit 1
}

# Started with a photo on the silent mount: whether the path names a file or a folder is asked
# on a worker too, so the window shows, and the folder that cannot be read brings its message.
traced_start named "started with a photo on the silent mount" /media/dead/photos/a.jpg
message=
message_shown 100 && message=1
kill -KILL $pid 2>/dev/null
wait "$tracer" 2>/dev/null
[ -n "$message" ] || { echo "FAIL: the photo on the silent mount brought no message"; exit 1; }
on_window=$(calls_on_window_thread named | wc -l)
echo "started with a photo on the silent mount: the window and a message showed;" \
    "calls on the mount by the window's thread: $on_window"
[ "$on_window" -eq 0 ] || {
    echo "FAIL: the window's thread made calls on the silent mount:"
    calls_on_window_thread named
    exit 1
}
