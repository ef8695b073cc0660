# Shared by scripts/run, scripts/test and scripts/bench: installs the Debian
# packages that are missing, configures and builds, and starts a private
# virtual display. Sourced, not run.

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

# The package lists are brought up to date once per script run, before the
# first install.
pixavel_apt_updated=""
pixavel_install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if [ -z "$pixavel_apt_updated" ]; then
        $sudo apt-get update -q >/dev/null
        pixavel_apt_updated=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures and builds into the folder given (default: build).
pixavel_build() {
    local build_dir="${1:-$PIXAVEL_ROOT/build}"
    shift || true
    cmake -S "$PIXAVEL_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$build_dir" -j "$(nproc)"
}

# Starts a private virtual display on the first free number from FIRST on,
# with openbox as its window manager, and exports DISPLAY. Xvfb and openbox
# write to LOG_PREFIX"xvfb.log" and LOG_PREFIX"openbox.log"; both are
# stopped when the script exits (this sets the EXIT trap).
# Usage: pixavel_start_display FIRST LOG_PREFIX
pixavel_start_display() {
    local number="$1" log_prefix="$2"
    while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
        number=$((number + 1))
    done
    Xvfb ":${number}" -screen 0 1920x1080x24 -nolisten tcp >"${log_prefix}xvfb.log" 2>&1 &
    pixavel_xvfb_pid=$!
    pixavel_wm_pid=""
    trap pixavel_stop_display EXIT
    export DISPLAY=":${number}"
    for _ in $(seq 1 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    openbox >"${log_prefix}openbox.log" 2>&1 &
    pixavel_wm_pid=$!
    sleep 1
}

# Openbox is left out while it has not started.
pixavel_stop_display() {
    local pids=("$pixavel_xvfb_pid" ${pixavel_wm_pid:+"$pixavel_wm_pid"})
    kill "${pids[@]}" 2>/dev/null || true
    wait "${pids[@]}" 2>/dev/null || true
}
