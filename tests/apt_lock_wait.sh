#!/usr/bin/env bash
# The scripts' set-up waits its turn for the package manager: while another program holds one
# of its locks (here a lock file of the test's own, held with flock), the wait says what it
# waits for and ends once the lock is let go; it gives up, saying so, when its time runs out.
# Nothing is installed.
set -uo pipefail
source "$(dirname "$0")/../scripts/lib/common.sh"
source "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
holder=
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export VORNEL_APT_LOCK_FILES="$work/lock-frontend $work/lists-lock"
: >"$work/lock-frontend"
: >"$work/lists-lock"
mkfifo "$work/release"

vornel_apt_lock_holder >/dev/null && fail "a lock is seen while none is held"

# hold FILE: holds FILE's lock until a line is written to the fifo "release".
hold() {
    flock "$1" head -n 1 "$work/release" >/dev/null &
    holder=$!
    local _
    for _ in $(seq 100); do
        vornel_apt_lock_holder >/dev/null && return 0
        sleep 0.1
    done
    fail "the lock on $1 was never seen held"
}

hold "$work/lists-lock"
seen=$(vornel_apt_lock_holder) || fail "the held lock is not seen"
[[ $seen == *"on $work/lists-lock" ]] || fail "the holder is said to be '$seen'"

# The wait goes on while the lock is held, says so, and ends when it is let go.
VORNEL_APT_LOCK_TIMEOUT=120 vornel_wait_for_apt_locks 2>"$work/wait.err" &
waiter=$!
for _ in $(seq 100); do
    [ -s "$work/wait.err" ] && break
    sleep 0.1
done
grep -q "^Waiting up to 120 s for the package manager, which .* on $work/lists-lock is using" \
    "$work/wait.err" || fail "the wait did not say what it waits for: $(cat "$work/wait.err")"
kill -0 "$waiter" 2>/dev/null || fail "the wait ended while the lock was held"
echo >"$work/release"
wait "$holder"
holder=
wait "$waiter" || fail "the wait failed after the lock was let go: $(cat "$work/wait.err")"
grep -q "free again" "$work/wait.err" || fail "the wait's end was not said: $(cat "$work/wait.err")"

# A lock that is never let go: the wait gives up after its time, and says why.
hold "$work/lock-frontend"
if VORNEL_APT_LOCK_TIMEOUT=1 vornel_wait_for_apt_locks 2>"$work/late.err"; then
    fail "the wait succeeded while the lock was held"
fi
grep -q "still in use after 1 s" "$work/late.err" ||
    fail "the wait gave up without saying why: $(cat "$work/late.err")"
echo >"$work/release"
wait "$holder"
holder=

end_checks "package lock wait"
