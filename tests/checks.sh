# The checks of a test script: each failure said on standard error and counted, and the end
# that passes or fails the script by that count.
# shellcheck shell=bash

failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# end_checks WHAT: exits with 1, saying how many checks of WHAT failed, or with 0.
end_checks() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures $1 checks failed" >&2
        exit 1
    fi
    echo "$1: every check passed"
    exit 0
}
