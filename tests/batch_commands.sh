#!/usr/bin/env bash
# --album and --check at the process boundary, with no display of any kind and a platform that
# ends the program at once if it ever asks for one: the exit statuses, a folder that cannot be
# written among others that are, and the command lines refused.
# Usage: batch_commands.sh /path/to/vornel
set -uo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run NAME STATUS STDERR-MATCH COMMAND...: COMMAND (the program, or a wrapper that starts it)
# without a display and under $lang must end with STATUS, and its standard error match the
# extended regular expression ("^$": empty).
run() {
    local name=$1 status=$2 err_match=$3
    shift 3
    local status_seen=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE QT_QPA_PLATFORM=xcb \
        LANG="$lang" TZ=JST-9 timeout 60 "$@" >"$work/out" 2>"$work/err" </dev/null ||
        status_seen=$?
    [ "$status_seen" = "$status" ] || fail "$name: status $status_seen, not $status: $(cat "$work/err")"
    if [ "$err_match" = '^$' ]; then
        [ ! -s "$work/err" ] || fail "$name: standard error is not empty: $(cat "$work/err")"
    else
        # A newline in the pattern stands for itself; grep would read each line as a pattern.
        grep -Pzq -- "(?sm)${err_match//$'\n'/\\n}" "$work/err" ||
            fail "$name: standard error is not $err_match: $(cat "$work/err")"
    fi
}

# photos FOLDER: a folder of two pictures and a note, open to everyone.
photos() {
    mkdir -p "$1"
    printf 'one' >"$1/a.jpg"
    printf 'two' >"$1/b.JPG"
    printf 'note' >"$1/notes.txt"
    chmod 777 "$1"
}

lang=C.UTF-8

# Three folders, the middle one closed to writing: the first and the last are written, the
# middle one is told with the system's reason and keeps its old page, and the status is 1.
# Root writes any folder, so the run is an ordinary user's then.
photos "$work/first"
photos "$work/closed"
photos "$work/last"
printf 'old page' >"$work/closed/Album.html"
chmod 555 "$work/closed"
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(bash "$here/as_user.sh")
if [ "$(id -u)" -eq 0 ] && ! command -v setpriv >/dev/null; then
    echo "skipped: setpriv is missing, so root cannot run as an ordinary user" >&2
else
    run "a folder that cannot be written, among others" 1 \
        "^vornel: Could not make the album in the folder \"$work/closed\"\\. .*\\(Permission denied\\)
\$" "${as_user[@]}" "$program" --album "$work/first" "$work/closed" "$work/last"
    [ -s "$work/out" ] && fail "a run without --verbose printed: $(cat "$work/out")"
    for folder in first last; do
        grep -q 'a\.jpg' "$work/$folder/Album.html" 2>/dev/null ||
            fail "the album of $folder was not written beside the folder that failed"
    done
    [ "$(cat "$work/closed/Album.html")" = "old page" ] || fail "the closed folder's page changed"
    [ "$(find "$work/closed" -mindepth 1 | wc -l)" = 4 ] || fail "the closed folder gained a file"
fi
# Written by root when the run above could not be made.
[ -e "$work/first/Album.html" ] || "$program" --album "$work/first"

# A folder that is not there fails alone too; a folder without pictures is nothing to write.
mkdir "$work/no-pictures"
run "a missing folder first" 1 "^vornel: Could not make the album in the folder \"$work/gone\"\\. " \
    "$program" --album "$work/gone" "$work/no-pictures"
[ -e "$work/no-pictures/Album.html" ] && fail "a page was made in a folder without pictures"
run "a folder without pictures" 0 '^$' "$program" --album "$work/no-pictures"
run "a file for a folder" 1 "\\(Not a directory\\)" "$program" --album "$work/first/a.jpg"
run "the check of a missing folder" 1 "^vornel: Could not total the file sizes\\. " \
    "$program" --check "$work/gone"
run "the check" 0 '^$' "$program" --check --format=tsv "$work/first"
[ "$(cat "$work/out")" = "$(printf 'txt\t4\njpg\t6\ngif\t0\netc\t%s\ntotal\t%s\nremaining\t%s' \
    "$(stat -c %s "$work/first/Album.html")" \
    "$((10 + $(stat -c %s "$work/first/Album.html")))" \
    "$((5000000 - 10 - $(stat -c %s "$work/first/Album.html")))")" ] ||
    fail "the check's figures: $(cat "$work/out")"

# Command lines that are refused, with the usage, and a quota that is no number.
run "album and check together" 2 "^vornel: --album and --check cannot be given together\\..*Usage:" \
    "$program" --album --check
run "a quota without --check" 2 "^vornel: --quota can be given only with --check\\." \
    "$program" --album --quota 5
run "--verbose without --album" 2 "^vornel: --verbose can be given only with --album\\." \
    "$program" --check --verbose
run "an unknown format" 2 "^vornel: Unknown format 'csv'" "$program" --check --format=csv
run "two folders to check" 2 "^vornel: Only one path can be given\\." \
    "$program" --check "$work/first" "$work/last"
run "an empty folder name" 2 "^vornel: The path is empty\\." "$program" --album "$work/first" ''
run "a quota that is no number" 2 "^vornel: Give the web space quota as a number\\.
\$" "$program" --check --quota 5MB "$work/first"

# In the user's language, with the window's own sentences.
lang=ja_JP.UTF-8
run "a missing folder, Japanese" 1 \
    "^vornel: フォルダー「$work/gone」にアルバムを作成できませんでした。 フォルダー「$work/gone」を読めません。" \
    "$program" --album "$work/gone"
run "a quota that is no number, Japanese" 2 "^vornel: ホームページの容量は数値で入力してください。
\$" "$program" --check --quota 五 "$work/first"
run "album and check together, Japanese" 2 "^vornel: --album と --check は一緒に指定できません。.*使い方:" \
    "$program" --album --check

if [ "$failures" -ne 0 ]; then
    echo "$failures checks of --album and --check failed" >&2
    exit 1
fi
echo "batch commands: every check passed"
