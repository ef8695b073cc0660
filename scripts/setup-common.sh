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
PIXAVEL_TEST_PACKAGES="libgtest-dev libxtst-dev xvfb openbox xdotool wmctrl x11-utils clang libclang-rt-14-dev"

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

# How long Xvfb may take to answer, and openbox to manage the screen, in
# seconds: far more than either needs on a busy machine, so only one that
# hangs fails on time.
PIXAVEL_DISPLAY_WAIT_SECONDS=30

# Starts a private virtual display with openbox as its window manager and
# exports DISPLAY; returns once openbox manages the screen. Xvfb takes a free
# display number itself and writes it to a file once it accepts connections
# (-displayfd), so two scripts starting at the same moment never share one.
# When Xvfb or openbox ends or does not answer in time, it says so on stderr
# and returns non-zero, which ends the calling script (set -e).
# Xvfb and openbox log into a fresh folder of this run; both are stopped when
# the script exits (this sets the EXIT trap). The folder is removed when the
# script succeeds and kept, and named on stderr, when it fails.
pixavel_start_display() {
    pixavel_display_logs=$(mktemp -d "${TMPDIR:-/tmp}/pixavel-display.XXXXXX")
    pixavel_xvfb_pid=""
    pixavel_wm_pid=""
    trap pixavel_stop_display EXIT
    local number_file="$pixavel_display_logs/display-number"
    # -noreset: by default the server resets when its last client leaves
    # (the readiness check below), and a busy machine's openbox could then
    # try to connect in the middle of that reset and fail.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
        3>"$number_file" >"$pixavel_display_logs/xvfb.log" 2>&1 &
    pixavel_xvfb_pid=$!
    pixavel_wait_for "Xvfb to take a display number" xvfb.log "$pixavel_xvfb_pid" \
        grep -qx '[0-9][0-9]*' "$number_file" || return 1
    DISPLAY=":$(cat "$number_file")"
    export DISPLAY
    pixavel_wait_for "Xvfb to answer on $DISPLAY" xvfb.log "$pixavel_xvfb_pid" \
        pixavel_server_answers || return 1
    openbox >"$pixavel_display_logs/openbox.log" 2>&1 &
    pixavel_wm_pid=$!
    pixavel_wait_for "openbox to manage $DISPLAY" openbox.log "$pixavel_wm_pid" \
        pixavel_window_manager_answers || return 1
}

# Runs COMMAND every 0.1 s until it succeeds. When the process PID ends first,
# or PIXAVEL_DISPLAY_WAIT_SECONDS pass, it says on stderr what it waited for
# and why it gave up, shows the end of LOG (a file in the run's log folder)
# and fails.
# Usage: pixavel_wait_for WHAT LOG PID COMMAND [ARGUMENT...]
pixavel_wait_for() {
    local what="$1" log="$pixavel_display_logs/$2" pid="$3" why=""
    local deadline=$((SECONDS + PIXAVEL_DISPLAY_WAIT_SECONDS))
    shift 3
    until "$@"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            why="it ended"
        elif [ "$SECONDS" -ge "$deadline" ]; then
            why="no answer within $PIXAVEL_DISPLAY_WAIT_SECONDS s"
        else
            sleep 0.1
            continue
        fi
        {
            echo "pixavel: the virtual display did not start: waited for $what, $why."
            echo "pixavel: the end of $log:"
            tail -n 20 "$log" | sed 's/^/    /'
        } >&2
        return 1
    done
}

# Each try is bounded in seconds: a hung server may take the connection and
# never reply.
pixavel_server_answers() {
    timeout 5 xdpyinfo >/dev/null 2>&1
}

# A running window manager names its check window on the root window.
pixavel_window_manager_answers() {
    timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id #"
}

# Stops what has started of Xvfb and openbox, and removes the run's log
# folder or keeps it, by the script's exit status.
pixavel_stop_display() {
    local status=$?
    local pids=(${pixavel_xvfb_pid:+"$pixavel_xvfb_pid"} ${pixavel_wm_pid:+"$pixavel_wm_pid"})
    if [ ${#pids[@]} -gt 0 ]; then
        kill "${pids[@]}" 2>/dev/null || true
        wait "${pids[@]}" 2>/dev/null || true
    fi
    if [ "$status" -eq 0 ]; then
        rm -rf "$pixavel_display_logs"
    else
        echo "pixavel: the virtual display's logs are kept in $pixavel_display_logs" >&2
    fi
}
