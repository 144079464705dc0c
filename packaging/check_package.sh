#!/usr/bin/env bash
# Builds the Debian source and binary packages the way scripts/package does (dpkg-buildpackage in
# a copy of the source tree), checks what they hold and declare, runs lintian on the .changes,
# checks the program's hardening, unpacks the binary package and starts the unpacked program on
# a virtual X display until its main window is shown.
# Usage: check_package.sh APP_ID VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/lib/x_display.sh"

app_id=$1
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in dpkg-buildpackage dh dpkg-deb lintian hardening-check desktop-file-validate xdotool Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/test installs it)"
done

out=$work/out
bash "$here/../scripts/package" "$out" >"$work/package.log" 2>&1 || {
    cat "$work/package.log" >&2
    fail "scripts/package could not build the packages"
}
arch=$(dpkg --print-architecture)
deb=$out/vornel_${version}_$arch.deb
changes=$out/vornel_${version}_$arch.changes
for file in "$deb" "$changes" "$out/vornel_$version.dsc" "$out/vornel_$version.tar.xz"; do
    [ -f "$file" ] || fail "scripts/package made no $(basename "$file"): $(ls "$out")"
done
echo "packages: $(cd "$out" && ls -- *.deb *.dsc *.tar.xz *.changes | tr '\n' ' ')"

# The source package holds the sources and debian/, never what a build of the tree left in it.
tar -tf "$out/vornel_$version.tar.xz" >"$work/sources"
for path in "vornel-$version/debian/control" "vornel-$version/debian/rules" \
    "vornel-$version/CMakeLists.txt" "vornel-$version/CMakePresets.json"; do
    grep -qxF -- "$path" "$work/sources" || fail "the source package lacks $path"
done
if grep -E "^vornel-$version/(build[^/]*|obj-[^/]*|\.git)/|CMakeCache\.txt$" "$work/sources" | head -n 5 |
    grep . >&2; then
    fail "the source package holds build artefacts or git's files (above)"
fi

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents"
expected=(
    ./usr/bin/vornel
    ./usr/share/doc/vornel/copyright
    ./usr/share/doc/vornel/changelog.gz
    ./usr/share/man/man1/vornel.1.gz
    ./usr/share/man/ja/man1/vornel.1.gz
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
# The last two are opened at run time rather than linked.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libjpeg62-turbo libmount1; do
    has_clause "$lib" || fail "Depends does not name $lib"
done
has_clause "fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic" ||
    fail "Depends does not offer the Japanese fonts as alternatives"

recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Recommends: $recommends"
IFS=',' read -ra clauses <<<"$recommends"
for wanted in qt6-translations-l10n qt6-wayland; do
    has_clause "$wanted" || fail "Recommends does not name $wanted"
done

# Every warning and error of lintian on the source package, the binary packages and the build
# information fails, and so does a missing hardening feature, which it reports only among the
# informational tags (--display-info; --info adds each tag's explanation). The one left aside is
# hardening-no-fortify-functions: none of the program's calls can be fortified, as the
# hardening check below explains, so the compile line is checked for the flag instead. Running
# as root draws a notice of its own that says nothing about the packages.
# Status 1 only says that tags at its own fail-on level were found; the tags below decide.
status=0
lintian --pedantic --display-info --info --tag-display-limit 0 "$changes" >"$work/lintian.log" 2>&1 ||
    status=$?
[ "$status" -le 1 ] || {
    cat "$work/lintian.log" >&2
    fail "lintian could not check the packages (status $status)"
}
sed -i '/^running with root privileges is not recommended!$/d' "$work/lintian.log"
echo "lintian --pedantic --display-info --info $(basename "$changes"):"
sed 's/^/    /' "$work/lintian.log"
if grep -E '^(E|W): |^I: [^ ]+ hardening-' "$work/lintian.log" |
    grep -vE '^I: [^ ]+ hardening-no-fortify-functions \[usr/bin/vornel\]$' | grep . >&2; then
    fail "lintian reports errors, warnings or missing hardening (above)"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"

# Debian's gzip -9n: maximum compression (XFL 2), no file name (FLG 0), no time stamp (MTIME 0),
# so the same sources give the same package.
for doc in usr/share/doc/vornel/changelog.gz usr/share/man/man1/vornel.1.gz \
    usr/share/man/ja/man1/vornel.1.gz; do
    header=$(od -An -tx1 -N10 "$root/$doc" | tr -d ' \n')
    [ "${header:6:10}" = 0000000000 ] && [ "${header:16:2}" = 02 ] ||
        fail "$doc is not compressed as gzip -9n (header $header)"
    gzip -t "$root/$doc" || fail "$doc is not a valid gzip file"
done
zcat "$root/usr/share/doc/vornel/changelog.gz" | head -n 1 | grep -qF "vornel ($version) " ||
    fail "the changelog does not start with version $version"
grep -qx 'License: Expat' "$root/usr/share/doc/vornel/copyright" ||
    fail "the copyright file does not state the Expat (MIT) licence"

# The hardening of dpkg-buildflags: stack protector, read-only relocations, immediate binding,
# position independence. Control flow protection is not among Debian 12's flags. The program's
# only fortifiable calls are memcpy and memmove on sizes unknown when compiling, which stay as
# they are under _FORTIFY_SOURCE, so hardening-check cannot see it in the binary: the build
# tree's flags show it instead.
hardening-check --nocfprotection --nofortify "$root/usr/bin/vornel" ||
    fail "usr/bin/vornel lacks hardening (debian/rules asks dpkg-buildflags for every feature)"
grep -E -- ' -c [^ ]*/src/app/main\.cpp$' "$out/build.log" | grep -Eq -- ' -D_FORTIFY_SOURCE=[23] ' ||
    fail "the program is not compiled with _FORTIFY_SOURCE (see $(basename "$out")/build.log)"
program=$root/usr/bin/vornel
[ -x "$program" ] || fail "usr/bin/vornel is not executable"
desktop=$root/usr/share/applications/$app_id.desktop
bash "$here/check_desktop_entry.sh" "$desktop" || fail "the installed desktop entry does not pass its check"
exec_key=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$root/usr/bin/${exec_key%% *}" ] || fail "Exec=$exec_key names no installed program"
icon_key=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon_key.svg" ] || fail "Icon=$icon_key names no installed icon"

mkdir "$work/photos"

export VORNEL_PROGRAM=$program
export VORNEL_WORK=$work
# shellcheck disable=SC2016
vornel_xvfb_run 1280x1024x24 bash -c '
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
