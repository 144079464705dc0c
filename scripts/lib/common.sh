# Shared by the scripts: install missing Debian packages, configure and build.
# shellcheck shell=bash

VORNEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Packages every build needs.
VORNEL_BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libjpeg-dev)
# The fuzz targets need clang and its libFuzzer and sanitizer runtimes.
VORNEL_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Making and checking the Debian package, running the program on a virtual display and
# taking its screenshots.
VORNEL_PACKAGE_PACKAGES=(dpkg-dev file desktop-file-utils appstream xvfb xauth xdotool x11-utils imagemagick)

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

# Configures and builds into the given folder with the given extra CMake arguments.
vornel_build() {
    local dir=$1
    shift
    cmake -G Ninja -S "$VORNEL_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
