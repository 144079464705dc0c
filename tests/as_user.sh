#!/usr/bin/env bash
# Runs a test program as an ordinary user (nobody), where root's rights would hide what such a
# user meets: root searches every folder, and Qt asks the system with root's rights whatever
# the test drops. The program runs from a copy in a fresh folder, since the build folder may be
# closed to others. Skipped (77) when that cannot be done.
#
#   as_user.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
program=$1
shift
if [ "$(id -u)" -ne 0 ]; then
    echo "not root: the ordinary run of $(basename "$program") is already an ordinary user's"
    exit 77
fi
if ! command -v setpriv >/dev/null; then
    echo "setpriv is missing: cannot run as an ordinary user"
    exit 77
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
copy=$dir/$(basename "$program")
cp "$program" "$copy"
mkdir "$dir/tmp" "$dir/runtime"
chmod 755 "$dir" "$copy"
chown 65534:65534 "$dir/tmp" "$dir/runtime"
chmod 700 "$dir/runtime"
cd "$dir/tmp"
HOME=$dir/tmp TMPDIR=$dir/tmp XDG_RUNTIME_DIR=$dir/runtime \
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$copy" "$@"
