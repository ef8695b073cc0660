# Shared by scripts/run and scripts/test: installs the Debian packages that
# are missing, then configures and builds. Sourced, not run.

PIXAVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Build tools and the libraries the viewer links with.
PIXAVEL_BUILD_PACKAGES="cmake g++ make pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libpng-dev libjpeg-dev libx11-dev"
# OpenGL for SDL's renderer (Mesa's drivers, software rendering included).
PIXAVEL_GL_PACKAGES="libgl1 libgl1-mesa-dri"
# A font with Latin, Cyrillic and Japanese glyphs for the labels and names.
PIXAVEL_FONT_PACKAGES="fontconfig fonts-dejavu-core fonts-ipafont-gothic"
# What the tests need besides: GoogleTest, a virtual display with a window
# manager, X input and inspection tools, Mesa's software OpenGL, clang's
# fuzzing and sanitizer runtimes.
PIXAVEL_TEST_PACKAGES="libgtest-dev xvfb openbox xdotool wmctrl x11-utils clang libclang-rt-14-dev"

pixavel_install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds into the folder given (default: build).
pixavel_build() {
    local build_dir="${1:-$PIXAVEL_ROOT/build}"
    shift || true
    cmake -S "$PIXAVEL_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$build_dir" -j "$(nproc)"
}
