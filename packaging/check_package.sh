#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks what it holds and declares, unpacks it and
# starts the unpacked program on a virtual X display until its main window is shown.
# Usage: check_package.sh CPackConfig.cmake APP_ID VERSION
set -euo pipefail

config=$1
app_id=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
}
shopt -s nullglob
debs=("$work"/out/*.deb)
shopt -u nullglob
[ "${#debs[@]}" -eq 1 ] || fail "expected one .deb, found ${#debs[@]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents"
expected=(
    ./usr/bin/vornel
    "./usr/share/applications/$app_id.desktop"
    "./usr/share/metainfo/$app_id.metainfo.xml"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
)
for size in 16 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
    grep -qxF -- "$path" "$work/contents" || fail "the package lacks $path"
done

[ "$(dpkg-deb -f "$deb" Package)" = vornel ] || fail "package name is $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
IFS=',' read -ra clauses <<<"$depends"
has_clause() {
    local wanted=$1 clause
    for clause in "${clauses[@]}"; do
        clause=$(sed -E 's/^ +| +$//g; s/ *\([^)]*\)//g' <<<"$clause")
        [ "$clause" = "$wanted" ] && return 0
    done
    return 1
}
for lib in libqt6core6 libqt6gui6 libqt6widgets6; do
    has_clause "$lib" || fail "Depends does not name $lib"
done
has_clause "fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic" ||
    fail "Depends does not offer the Japanese fonts as alternatives"

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/vornel
[ -x "$program" ] || fail "usr/bin/vornel is not executable"
desktop=$root/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "the installed desktop file is not valid"
exec_key=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$root/usr/bin/${exec_key%% *}" ] || fail "Exec=$exec_key names no installed program"
icon_key=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_key.svg" ] || fail "Icon=$icon_key names no installed icon"

mkdir "$work/photos"

export VORNEL_PROGRAM=$program
export VORNEL_WORK=$work
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 1280x1024x24" env -u QT_QPA_PLATFORM bash -c '
    set -euo pipefail
    cd "$VORNEL_WORK/photos"
    "$VORNEL_PROGRAM" >"$VORNEL_WORK/program.log" 2>&1 &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --name "^ImageViewer Vornel\$" | head -n 1) || {
        cat "$VORNEL_WORK/program.log" >&2
        kill "$pid" 2>/dev/null || true
        echo "FAIL: no visible window \"ImageViewer Vornel\"" >&2
        exit 1
    }
    [ "$(xdotool getwindowname "$window")" = "ImageViewer Vornel" ]
    owner=$(xdotool getwindowpid "$window")
    [ "$(readlink -f "/proc/$owner/exe")" = "$(readlink -f "$VORNEL_PROGRAM")" ] || {
        echo "FAIL: the window belongs to $(readlink -f "/proc/$owner/exe")" >&2
        exit 1
    }
    xwininfo -id "$window" | grep -E "Map State|Width|Height"
    kill -0 "$pid" || { echo "FAIL: the program ended by itself" >&2; exit 1; }
    kill "$pid"
    wait "$pid" || true
' || fail "the unpacked program did not show its main window"
echo "the unpacked program showed its main window"
