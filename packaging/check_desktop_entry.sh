#!/usr/bin/env bash
# Checks a desktop entry as desktop-file-validate reads it, and the types it claims: JPEG
# photos only. An entry that claims inode/directory becomes the handler of every folder on a
# desktop with no default written down, and folders belong to the file manager.
# Usage: check_desktop_entry.sh FILE.desktop
set -euo pipefail

entry=$1
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

command -v desktop-file-validate >/dev/null ||
    fail "desktop-file-validate is not installed (scripts/test installs it)"
desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"

# The one MimeType key of the [Desktop Entry] group, split into its types.
mime_lines=$(awk '/^\[/ { group = $0 } group == "[Desktop Entry]" && /^MimeType=/' "$entry")
[ "$(grep -c . <<<"$mime_lines")" -eq 1 ] || fail "expected one MimeType key, found: $mime_lines"
IFS=';' read -ra types <<<"${mime_lines#MimeType=}"
echo "MimeType: ${types[*]}"
[ "${types[*]}" = "image/jpeg" ] || fail "MimeType names ${types[*]}, not image/jpeg alone"

exec_key=$(sed -n 's/^Exec=//p' "$entry")
# "Open with" in a file manager hands one photo to the program.
[ "$exec_key" = "vornel %f" ] || fail "Exec=$exec_key does not take the one path it is given"
echo "$entry: valid, opens JPEG photos only"
