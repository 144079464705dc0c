#!/usr/bin/env bash
# The command line's answers in the character set of the user's locale, at the process
# boundary: under a Japanese EUC-JP locale, made with localedef into a folder of the test's own
# (LOCPATH), --help, --version and an error are EUC-JP and fit 80 columns as that locale counts
# them; under a locale whose set cannot carry Japanese they are English. Skipped, with the
# reason, where the locale cannot be made.
# Usage: locale_charset.sh /path/to/vornel VERSION
set -uo pipefail
source "$(dirname "$0")/checks.sh"

program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/locales"
for made in ja_JP.EUC-JP:EUC-JP ja_JP.UTF-8:UTF-8; do
    if ! localedef -i ja_JP -f "${made#*:}" "$work/locales/${made%%:*}" >"$work/localedef" 2>&1; then
        echo "SKIP: localedef cannot make ${made%%:*} here: $(tr '\n' ' ' <"$work/localedef")"
        exit 77
    fi
done
export LOCPATH=$work/locales
export DBUS_SESSION_BUS_ADDRESS=disabled:

# answer NAME LANG ARGUMENTS...: the program's status in $status, its output in $work/NAME.out
# and $work/NAME.err, with no display and only LANG (and LC_CTYPE when set) naming the locale.
answer() {
    local name=$1 lang=$2
    shift 2
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$lang" \
        timeout 20 "$program" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null || status=$?
}

# in_euc FILE TEXT: FILE is valid EUC-JP holding the line TEXT, and not UTF-8 Japanese.
in_euc() {
    local read
    read=$(iconv -f EUC-JP -t UTF-8 "$1" 2>&1) || {
        echo "not EUC-JP: $read"
        return 1
    }
    grep -qxF -- "$2" <<<"$read" || {
        echo "no line '$2' in: $read"
        return 1
    }
    if iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; then
        echo "the bytes are UTF-8: $read"
        return 1
    fi
}

answer help ja_JP.EUC-JP --help
[ "$status" = 0 ] || fail "--help under EUC-JP: status $status"
problem=$(in_euc "$work/help.out" '使い方: vornel [オプション] [パス]') || fail "--help under EUC-JP: $problem"
widest=$(LC_ALL=ja_JP.EUC-JP wc -L <"$work/help.out")
[ "$widest" -le 80 ] || fail "--help under EUC-JP is $widest columns wide"

answer version ja_JP.EUC-JP --version
problem=$(in_euc "$work/version.out" "vornel バージョン $version") ||
    fail "--version under EUC-JP: $problem"

answer error ja_JP.EUC-JP --bogus
[ "$status" = 2 ] || fail "an unknown option under EUC-JP: status $status"
[ -s "$work/error.out" ] && fail "an unknown option under EUC-JP wrote on standard output"
problem=$(in_euc "$work/error.err" 'vornel: 「bogus」は不明なオプションです。') ||
    fail "an unknown option under EUC-JP: $problem"

# The same under the generated UTF-8 locale, whose wcwidth the program itself counts with.
answer help-utf8 ja_JP.UTF-8 --help
grep -qxF '使い方: vornel [オプション] [パス]' "$work/help-utf8.out" ||
    fail "--help under ja_JP.UTF-8: $(cat "$work/help-utf8.out")"
widest=$(LC_ALL=ja_JP.UTF-8 wc -L <"$work/help-utf8.out")
[ "$widest" -le 80 ] || fail "--help under ja_JP.UTF-8 is $widest columns wide"

# Japanese asked for in a locale whose characters are ASCII: English, in ASCII.
for name in help version; do
    status=0
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=ja_JP.UTF-8 LC_CTYPE=C \
        timeout 20 "$program" "--$name" >"$work/ascii-$name.out" 2>&1 </dev/null || status=$?
    [ "$status" = 0 ] || fail "--$name in ASCII: status $status"
    LC_ALL=C grep -q '[^ -~]' "$work/ascii-$name.out" &&
        fail "--$name in ASCII is not ASCII: $(od -c "$work/ascii-$name.out" | head -n 3)"
done
grep -qx 'Usage: vornel \[options\] \[path\]' "$work/ascii-help.out" ||
    fail "--help in ASCII is not English: $(cat "$work/ascii-help.out")"
grep -qx "vornel $version" "$work/ascii-version.out" ||
    fail "--version in ASCII is not English: $(cat "$work/ascii-version.out")"

end_checks "locale character set"
