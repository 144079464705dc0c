# Shared by the scripts: install missing Debian packages, configure and build.
# shellcheck shell=bash

VORNEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Packages every build needs; dpkg-dev gives the compiler flags of a Debian package build.
VORNEL_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libjpeg62-turbo-dev dpkg-dev)
# The fuzz targets need clang and its libFuzzer and sanitizer runtimes.
VORNEL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# A virtual X display (scripts/lib/x_display.sh) and the tools that find and press windows on it.
VORNEL_DISPLAY_PACKAGES=(xvfb xauth xdotool x11-utils)
# Making the Debian package and checking it: its files, desktop entry, metainfo, lintian and
# hardening-check (devscripts).
VORNEL_PACKAGE_PACKAGES=(dpkg-dev file desktop-file-utils appstream lintian devscripts)
# What the tests use besides: a Japanese font, so the windows lay out their text as users see
# it; Qt's own translations, for its texts in Japanese; Qt's Wayland plugin and a headless
# compositor, to start the windows on Wayland; the format check of the sources; a browser, so
# the album page's links are checked as Chromium reads them.
VORNEL_TEST_PACKAGES=(fonts-ipafont-gothic qt6-translations-l10n qt6-wayland weston clang-format-14
    chromium)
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

# Installs the packages that are not there yet; apt-get update only when something is missing.
vornel_install_packages() {
    local missing
    mapfile -t missing < <(vornel_missing_packages "$@" | sed '/^$/d')
    [ "${#missing[@]}" -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures the given folder with the given extra CMake arguments.
vornel_configure() {
    local dir=$1
    shift
    cmake -G Ninja -S "$VORNEL_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# Configures and builds into the given folder with the given extra CMake arguments.
vornel_build() {
    vornel_configure "$@"
    cmake --build "$1" --parallel "$(nproc)"
}

# The CMake arguments for the compiler and linker flags of a Debian package build, every
# hardening feature on (immediate binding too, which dpkg-buildflags leaves out by default).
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
