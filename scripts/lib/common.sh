# Shared by the scripts: install missing Debian packages, configure and build.
# shellcheck shell=bash

VORNEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Packages every build needs; dpkg-dev gives the compiler flags of a Debian package build;
# libmount reads the mount table; Qt's translation tools build the command line's translations.
VORNEL_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libjpeg62-turbo-dev dpkg-dev
    libmount-dev pkgconf qt6-tools-dev qt6-l10n-tools)
# The fuzz targets need clang and its libFuzzer and sanitizer runtimes.
VORNEL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# A virtual X display (scripts/lib/x_display.sh) and the tools that find and press windows on it.
VORNEL_DISPLAY_PACKAGES=(xvfb xauth xdotool x11-utils)
# Making the Debian packages (dpkg-buildpackage with debhelper; the build dependencies come
# from debian/control) and checking them: their files, desktop entry, metainfo, lintian and
# hardening-check (devscripts).
VORNEL_PACKAGE_PACKAGES=(dpkg-dev debhelper file desktop-file-utils appstream lintian devscripts)
# What the tests use besides: a Japanese font, so the windows lay out their text as users see
# it; Qt's own translations, for its texts in Japanese; Qt's Wayland plugin and a headless
# compositor, to start the windows on Wayland; the format check of the sources; a browser, so
# the album page's links are checked as Chromium reads them; strace, to count the program's
# reads of the mount table; fusepy, for the tests' file system that stops answering.
VORNEL_TEST_PACKAGES=(fonts-ipafont-gothic qt6-translations-l10n qt6-wayland weston clang-format-14
    chromium strace python3-fusepy)
# Reading the program over the accessibility bus, as a screen reader does: the AT-SPI bus and
# registry, a D-Bus session of its own, the Python bindings the test walks the windows with,
# and ImageMagick for the test's photos.
VORNEL_A11Y_PACKAGES=(at-spi2-core dbus python3-pyatspi imagemagick)

vornel_missing_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    printf '%s\n' "${missing[@]}"
}

# The package manager's locks: another apt-get, apt or an automatic update (unattended-upgrades,
# PackageKit) holds them while it works. VORNEL_APT_LOCK_FILES replaces the list (for a test).
vornel_apt_lock_files() {
    if [ -n "${VORNEL_APT_LOCK_FILES:-}" ]; then
        # shellcheck disable=SC2086 # a list of paths without spaces
        printf '%s\n' $VORNEL_APT_LOCK_FILES
    else
        printf '%s\n' /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
            /var/cache/apt/archives/lock
    fi
}

# The process that holds one of the package manager's locks, as "PID (NAME) on FILE", from
# the kernel's table of locks (/proc/locks, which any user may read); fails when none is held.
vornel_apt_lock_holder() {
    local file dev id pid
    while IFS= read -r file; do
        dev=$(stat -c %d "$file" 2>/dev/null) || continue
        # The device as the table writes it, major:minor in hex, then the inode.
        id=$(printf '%02x:%02x:%s' $((((dev >> 8) & 0xfff) | ((dev >> 32) & ~0xfff))) \
            $(((dev & 0xff) | ((dev >> 12) & ~0xff))) "$(stat -c %i "$file")")
        pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks 2>/dev/null)
        if [ -n "$pid" ]; then
            echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo unknown)) on $file"
            return 0
        fi
    done < <(vornel_apt_lock_files)
    return 1
}

# Waits while another program holds the package manager's locks, up to
# VORNEL_APT_LOCK_TIMEOUT seconds (600 unless set), saying once what it waits for; fails,
# saying so, when the time runs out. apt-get waits for dpkg's own lock itself
# (DPkg::Lock::Timeout), but "apt-get update" gives up at once on the lists' lock.
vornel_wait_for_apt_locks() {
    local timeout=${VORNEL_APT_LOCK_TIMEOUT:-600} waited=0 holder said=
    while holder=$(vornel_apt_lock_holder); do
        if [ -z "$said" ]; then
            echo "Waiting up to ${timeout} s for the package manager, which $holder is using" >&2
            said=yes
        fi
        if [ "$waited" -ge "$timeout" ]; then
            echo "The package manager is still in use after ${timeout} s ($holder)" >&2
            return 1
        fi
        sleep 1
        waited=$((waited + 1))
    done
    [ -z "$said" ] || echo "The package manager is free again" >&2
}

# apt-get ARGUMENTS..., as root (through sudo when not root), without questions, once the
# package manager is free, and waiting for dpkg's lock should another program take it first.
vornel_apt_get() {
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    vornel_wait_for_apt_locks || return 1
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get \
        -o DPkg::Lock::Timeout="${VORNEL_APT_LOCK_TIMEOUT:-600}" "$@"
}

# Installs the packages that are not there yet; apt-get update only when something is missing.
vornel_install_packages() {
    local missing
    mapfile -t missing < <(vornel_missing_packages "$@" | sed '/^$/d')
    [ "${#missing[@]}" -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    vornel_apt_get update -qq &&
        vornel_apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# The build folder of a preset of CMakePresets.json: build/ for "default" and build-PRESET/ for
# the others, or $VORNEL_BUILD_DIR and $VORNEL_BUILD_DIR-PRESET beside it when that is set.
vornel_preset_dir() {
    local preset=$1 base=${VORNEL_BUILD_DIR:-$VORNEL_ROOT/build}
    if [ "$preset" = default ]; then
        echo "$base"
    else
        echo "$base-$preset"
    fi
}

# vornel_configure PRESET DIR [CMAKE ARGUMENTS...]: configures DIR with a preset. Whichever
# script configures a folder passes it the same arguments, so its cache never depends on which
# ran first: the "default" folder always gets the flags of dpkg-buildflags (a preset cannot run
# a command, so they come on the command line, where they replace what the cache held), and
# VORNEL_WERROR=OFF in the environment keeps warnings as warnings in any preset.
vornel_configure() {
    local preset=$1 dir=$2
    shift 2
    local extra=()
    if [ "$preset" = default ]; then
        mapfile -t extra < <(vornel_debian_flags)
    fi
    if [ "${VORNEL_WERROR:-ON}" = OFF ]; then
        extra+=(-DVORNEL_WERROR=OFF)
    fi
    (cd "$VORNEL_ROOT" && cmake --preset "$preset" -B "$dir" "${extra[@]}" "$@")
}

# vornel_build PRESET DIR [TARGETS...]: configures DIR with the preset and builds the targets
# (all when none is given).
vornel_build() {
    local preset=$1 dir=$2
    shift 2
    local targets=()
    [ "$#" -gt 0 ] && targets=(--target "$@")
    vornel_configure "$preset" "$dir" && cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}

# vornel_copy_sources DEST: copies the source tree as it is in the work tree (changes not yet
# committed included) without what git ignores, such as the build folders; the whole tree but
# .git and the build folders when it is not a git work tree.
vornel_copy_sources() {
    local dest=$1 file
    mkdir -p "$dest"
    if git -C "$VORNEL_ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # A file deleted but not yet committed is still listed: only those present are copied.
        git -C "$VORNEL_ROOT" ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' file; do
                if [ -e "$VORNEL_ROOT/$file" ] || [ -L "$VORNEL_ROOT/$file" ]; then
                    printf '%s\0' "$file"
                fi
            done | tar -C "$VORNEL_ROOT" --null -T - -cf - | tar -C "$dest" -xf -
    else
        tar -C "$VORNEL_ROOT" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . |
            tar -C "$dest" -xf -
    fi
}

# Installs the Build-Depends of debian/control that are missing, as apt-get build-dep does.
vornel_install_build_depends() {
    (cd "$VORNEL_ROOT" && dpkg-checkbuilddeps) 2>/dev/null && return 0
    echo "Installing the build dependencies of debian/control"
    vornel_apt_get update -qq && vornel_apt_get build-dep -y -qq "$VORNEL_ROOT"
}

# The CMake arguments for the compiler and linker flags of a Debian package build, every
# hardening feature on (immediate binding too, which dpkg-buildflags leaves out by default), as
# debian/rules asks for them.
# CMake reads no CPPFLAGS, so they go with the compiler flags. Asked from the source root, so
# that the file-prefix-map makes the paths in the program relative to it.
vornel_debian_flags() {
    (
        cd "$VORNEL_ROOT"
        export DEB_BUILD_MAINT_OPTIONS=hardening=+all
        cppflags=$(dpkg-buildflags --get CPPFLAGS)
        ldflags=$(dpkg-buildflags --get LDFLAGS)
        printf '%s\n' \
            "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
            "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
            "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags"
    )
}
