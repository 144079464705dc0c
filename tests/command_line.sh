#!/usr/bin/env bash
# The program's command line, at the process boundary: what --help, --version and wrong
# arguments print and return without any display, then the program started at a folder, at a
# photo, at a path that is gone and at a folder named like a Qt option after "--", on a virtual
# X display.
# Usage: command_line.sh /path/to/vornel VERSION
set -uo pipefail
source "$(dirname "$0")/../scripts/lib/x_display.sh"
source "$(dirname "$0")/checks.sh"

program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME STATUS STDOUT-MATCH STDERR-MATCH ARGUMENTS...: the program, with no display of any
# kind and the locale $lang, must end with STATUS; each stream must match its extended regular
# expression ("^$": empty).
run() {
    local name=$1 status=$2 out_match=$3 err_match=$4
    shift 4
    local status_seen=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_ALL -u LC_MESSAGES -u LANGUAGE \
        DBUS_SESSION_BUS_ADDRESS=disabled: LANG="$lang" timeout 20 "$program" "$@" \
        >"$work/out" 2>"$work/err" </dev/null || status_seen=$?
    [ "$status_seen" = "$status" ] || fail "$name: status $status_seen, not $status"
    matches "$out_match" "$work/out" || fail "$name: standard output is not $out_match: $(cat "$work/out")"
    matches "$err_match" "$work/err" || fail "$name: standard error is not $err_match: $(cat "$work/err")"
}

# matches PATTERN FILE: the whole file, newlines included, matches the regular expression, in
# which "." matches a newline too and "^" and "$" match at each line's start and end; "^$"
# stands for an empty file. (grep would read each line of PATTERN as a pattern of its own.)
matches() {
    if [ "$1" = '^$' ]; then
        [ ! -s "$2" ]
    else
        grep -Pzq -- "(?sm)${1//$'\n'/\\n}" "$2"
    fi
}

lang=C.UTF-8
usage='^Usage: vornel \[options\] \[path\]
.*  -h, --help .*  -v, --version .*  path '
run "--help" 0 "$usage" '^$' --help
run "--help names the commands without a window" 0 '^Usage: vornel \[options\] \[path\]
       vornel --album \[--verbose\] \[folder\.\.\.\]
       vornel --check \[--quota BYTES\] \[--format=tsv\] \[folder\]
.*  --album .*  --check .*  --quota <BYTES> .*  --format <FORMAT> .*  --verbose .*  folder ' \
    '^$' --help
run "-h" 0 "$usage" '^$' -h
run "--help with a path" 0 "$usage" '^$' /tmp --help
run "--version" 0 "^vornel $version
\$" '^$' --version
run "-v" 0 "^vornel $version
\$" '^$' -v
run "unknown option" 2 '^$' "^vornel: Unknown option 'bogus'\\.
.*$usage" --bogus
run "unknown option beside a path" 2 '^$' "Unknown option 'x'.*$usage" -x /tmp
run "two paths" 2 '^$' "^vornel: Only one path can be given\\..*$usage" /tmp /usr
run "an empty path" 2 '^$' "The path is empty.*$usage" ''
run "Qt option without its value" 2 '^$' "Missing value after '-platform'.*$usage" -platform

# The same answers in the user's language: Japanese under a Japanese locale (no glibc locale
# needs to be generated for it), English under any other.
lang=ja_JP.UTF-8
usage_ja='^使い方: vornel \[オプション\] \[パス\]
.*オプション:
  -h, --help +このヘルプを表示して終了します。
  -v, --version +バージョンを表示して終了します。
.*引数:
  パス '
run "--help, Japanese" 0 "$usage_ja" '^$' --help
run "--help names the commands without a window, Japanese" 0 '^使い方: vornel \[オプション\] \[パス\]
        vornel --album \[--verbose\] \[フォルダー\.\.\.\]
        vornel --check \[--quota バイト数\] \[--format=tsv\] \[フォルダー\]
.*  --album +指定した各フォルダーに「Album」ボタンと同じ .*  --check +フォルダーの容量チェックを.*  --quota <バイト数> .*  --verbose .*  フォルダー ' \
    '^$' --help
run "--version, Japanese" 0 "^vornel バージョン $version
\$" '^$' --version
run "unknown option, Japanese" 2 '^$' "^vornel: 「bogus」は不明なオプションです。
.*$usage_ja" --bogus
run "two paths, Japanese" 2 '^$' "^vornel: パスは一つしか指定できません。.*$usage_ja" /tmp /usr
run "Qt option without its value, Japanese" 2 '^$' "「-platform」の後に値がありません。.*$usage_ja" \
    -platform
run "an option without a name, Japanese" 2 '^$' "^vornel: 「--=foo」は不明なオプションです。" --=foo
lang=en_US.UTF-8
run "--help, English" 0 "$usage" '^$' --help
run "unknown option, English" 2 '^$' "^vornel: Unknown option 'bogus'\\.
.*$usage" --bogus
run "an option without a name" 2 '^$' "^vornel: Unknown option '--=foo'\\." --=foo
lang=C.UTF-8

# The help fits an 80-column terminal: every line's width, as wcwidth counts it (wc -L under
# C.UTF-8), in Japanese and in English; and the lines that go on a row's description start
# where its first line's description does.
for lang in ja_JP.UTF-8 C.UTF-8; do
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE DBUS_SESSION_BUS_ADDRESS=disabled: LANG="$lang" \
        "$program" --help >"$work/help" 2>&1
    widest=$(LC_ALL=C.UTF-8 wc -L <"$work/help")
    [ "$widest" -le 80 ] || fail "--help under $lang is $widest columns wide: $(cat "$work/help")"
    column=
    # The usage lines at the top stand under each other; the tables begin at the first title.
    in_tables=
    while IFS= read -r line; do
        if [ -z "$in_tables" ]; then
            [[ $line == [!\ ]*: ]] && in_tables=yes
            continue
        fi
        if [[ $line == "  "[!\ ]* ]]; then
            # A row: its names, then the run of spaces before its description.
            prefix=$(printf '%s' "$line" | sed -E 's/^(  [^ ].*[^ ]  +)[^ ].*$/\1/')
            at=$(printf '%s' "$prefix" | LC_ALL=C.UTF-8 wc -L)
            [ -z "$column" ] || [ "$at" = "$column" ] ||
                fail "--help under $lang: a description starts at column $at, not $column: $line"
            column=$at
        elif [[ $line == "   "* ]]; then
            lead=${line%%[! ]*}
            [ "${#lead}" = "$column" ] ||
                fail "--help under $lang: a line goes on at column ${#lead}, not $column: $line"
        fi
    done <"$work/help"
    [ -n "$column" ] || fail "--help under $lang has no rows: $(cat "$work/help")"
done
lang=C.UTF-8

# On a display: the main window comes up at each path, and a path that is gone brings the
# message box (captioned with the program's title) over it.
mkdir -p "$work/写真"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
printf 'not needed to be a picture' >"$work/写真/notes.txt"
cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -uo pipefail
program=$1
argument=$2
want_message=$3
"$program" "$argument" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^ImageViewer Vornel$' | head -n 1)
[ -n "$main" ] || { echo "no main window for $argument"; exit 1; }
if [ "$want_message" = yes ]; then
    box=$(timeout 30 xdotool search --sync --onlyvisible --name '^ヴォルネル/Vornel$' | head -n 1)
    [ -n "$box" ] || { echo "no message box for $argument"; exit 1; }
else
    # No message is seen once the window has settled: its lists are read and painted when two
    # looks at its pixels a moment apart agree.
    shots=$(mktemp -d)
    import -window "$main" "$shots/last.png"
    for _ in $(seq 1 100); do
        sleep 0.2
        import -window "$main" "$shots/now.png"
        [ "$(compare -metric AE "$shots/last.png" "$shots/now.png" null: 2>&1)" = 0 ] && break
        mv "$shots/now.png" "$shots/last.png"
    done
    rm -rf "$shots"
    if [ -n "$(xdotool search --onlyvisible --name '^ヴォルネル/Vornel$' 2>/dev/null)" ]; then
        echo "a message box for $argument"
        exit 1
    fi
fi
kill -0 "$pid" 2>/dev/null || { echo "the program ended by itself for $argument"; exit 1; }
SESSION
chmod +x "$work/session.sh"
for case in "$work/写真:no" "$work/写真/notes.txt:no" "$work/写真/gone/x.jpg:yes"; do
    argument=${case%:*}
    vornel_xvfb_run 1024x768x24 "$work/session.sh" "$program" "$argument" "${case##*:}" ||
        fail "on a display, started at $argument"
done

# A folder named like Qt's -reverse, given after "--", is the path only: the window is drawn
# as when the folder is named without the dash first, and not mirrored as -reverse before
# "--" mirrors it.
mkdir -p "$work/-reverse"
cat >"$work/shots.sh" <<'SHOTS'
#!/usr/bin/env bash
set -uo pipefail
program=$(realpath "$1") shots=$2
cd "$shots/.."
# shot NAME ARGUMENTS...: the main window's pixels once two looks a moment apart agree.
shot() {
    local name=$1 pid window= _
    shift
    "$program" "$@" &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^ImageViewer Vornel$' | head -n 1)
    if [ -n "$window" ]; then
        import -window "$window" "$shots/$name.png"
        for _ in $(seq 1 50); do
            sleep 0.2
            import -window "$window" "$shots/$name.next.png"
            if [ "$(compare -metric AE "$shots/$name.png" "$shots/$name.next.png" null: 2>&1)" = 0 ]; then
                break
            fi
            mv "$shots/$name.next.png" "$shots/$name.png"
        done
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
shot after-dashes -- -reverse
shot dotted ./-reverse
shot mirrored -reverse -- -reverse
SHOTS
chmod +x "$work/shots.sh"
mkdir -p "$work/shots"
vornel_xvfb_run 1024x768x24 "$work/shots.sh" "$program" "$work/shots"
differing() {
    compare -metric AE "$work/shots/$1.png" "$work/shots/$2.png" null: 2>&1
}
if [ ! -s "$work/shots/after-dashes.png" ] || [ ! -s "$work/shots/dotted.png" ] ||
    [ ! -s "$work/shots/mirrored.png" ]; then
    fail "the windows for -reverse were not all seen"
elif [ "$(differing dotted mirrored)" = 0 ]; then
    fail "-reverse before -- did not mirror the window, so the comparison says nothing"
elif [ "$(differing after-dashes dotted)" != 0 ]; then
    fail "a folder named -reverse after -- changed how the window is drawn"
fi

end_checks "command line"
